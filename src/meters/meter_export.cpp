/*
 * Builds the multi-meter's plain-text export from the settings and the nine readings, then writes
 * it to disk. Each line takes its name, decimals and unit from the parameter's own unit record.
 */
#include "meters/meter_export.h"

#include <cctype>
#include <vector>

#include "files/record_io.h"
#include "meters/meter_scale.h"

namespace vorn {

std::string MeterExportText(const TMeterSettings& s, const std::array<float, kMeterParameters>& r) {
  std::vector<int> rows;
  // The separator index 5 is in neither list, so its 20-character text never reaches the padding
  // below.
  if (IsLcrParameter(s.Parameter)) {
    rows = {s.Parameter, kMeterFrequency};
  } else {
    rows = {kMeterPressure, kMeterVoltage, kMeterFrequency, kMeterThd, kMeterImd};
  }
  std::string out;
  for (int p : rows) {
    std::string name = MeterParameterTexts()[static_cast<std::size_t>(p)];
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Pads the uppercased name to 17 columns, e.g. "THD" becomes "THD" plus 14 blanks; a longer
    // name would be cut.
    name.resize(17, ' ');
    const TMeterUnit& u = s.Units[static_cast<std::size_t>(p)];
    out += name + ReadingText(r[static_cast<std::size_t>(p)], u.Decimals) + " " + u.Unit + "\n";
  }
  return out;
}

void ExportMeterText(const TMeterSettings& s, const std::array<float, kMeterParameters>& r,
                     const std::filesystem::path& path) {
  const std::string text = MeterExportText(s, r);
  // Only the characters are written, without a terminating zero.
  WriteFileAtomic(path, std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
