#include "thiele_small/ts_source.h"

#include <cctype>

#include "files/lab_notes.h"
#include "mls/mls_file.h"

namespace vorn {

TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path, std::string* notes) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".sini")
    throw FileError("Stepped-sine impedance files (.sini) are not supported yet: " +
                    path.filename().string());
  if (ext != ".mlsi") throw FileError("Not an impedance file (.mlsi): " + path.filename().string());
  const MlsDocument d = ReadMlsFile(path);
  if (d.settings.Unit != kMlsOhm)
    throw FileError("No impedance curve in " + path.filename().string() +
                    ": it was not measured in Ohm");
  const std::string fault = ImpedanceCurveFault(d.curve);
  if (!fault.empty())
    throw FileError("No impedance curve in " + path.filename().string() + ": " + fault);
  if (notes) *notes = d.name_notes.Notes;
  return ImpedanceCurveFrom(d.curve);
}

std::string TsCommentOfSources(const std::vector<std::string>& source_notes) {
  for (const std::string& n : source_notes)
    if (const std::optional<std::string> dut = LabDutOf(n)) return NotesOfMeasurement("", dut);
  return {};
}

}  // namespace vorn
