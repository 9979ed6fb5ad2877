// Multi-meter files (.met): decoded, then opened into a meter and exported as text.

#include "fuzz_support.h"
#include "meters/meter_export.h"
#include "meters/meter_file.h"
#include "meters/multi_meter.h"

using namespace vorn;

// Tries the input twice. First it is decoded from memory and exported as text. Then it is written
// as "in.met" under the data root and opened into a fresh meter, which yields its display text,
// bar position, every parameter's reading text and the export. A FileError ends either path
// quietly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  const std::vector<std::uint8_t> bytes(data, data + size);
  try {
    const MeterDocument d = DecodeMetFile(bytes);
    (void)MeterExportText(d.settings, d.readings);
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / "in.met";
  fuzz::WriteInput(path, bytes);
  MultiMeter m;
  try {
    OpenMetFile(m, path);
    (void)m.DisplayText();
    (void)m.BarPosition();
    for (int p = 0; p < kMeterParameters; ++p) (void)m.ReadingTextOf(p);
    (void)MeterExportText(m.settings, m.Readings);
  } catch (const FileError&) {
  }
  return 0;
}
