#include "thiele_small/ts_source.h"

#include <cctype>

#include "files/lab_notes.h"
#include "files/record_io.h"
#include "interchange/frd_curve.h"
#include "mls/mls_file.h"

namespace vorn {
namespace {

// The virtual lab's mark where an exported file's comment lines carry it (our own ZMA
// export writes the notes there), so simulated parameters stay marked; empty otherwise.
std::string LabMarkInComments(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path, 64u << 20);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t at = text.find(kLabMarkPrefix);
  if (at == std::string_view::npos) return {};
  std::string line(text.substr(at, text.find_first_of("\r\n", at) - at));
  return LabDutOf(line) ? line : std::string();
}

}  // namespace

TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path, std::string* notes) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".sini")
    throw FileError("Stepped-sine impedance files (.sini) are not supported yet: " +
                    path.filename().string());
  if (ext == ".zma") {
    const FrdTable table = ReadFrdFile(path);  // its message names the file and the line
    std::string fault;
    try {
      const TCurveRecord r = CurveFromFrd(table, true, false);
      fault = ImpedanceCurveFault(r);
      if (fault.empty()) {
        if (notes) *notes = LabMarkInComments(path);
        return ImpedanceCurveFrom(r);
      }
    } catch (const InterchangeError& e) {
      fault = e.what();
    }
    throw FileError("No impedance curve in " + path.filename().string() + ": " + fault);
  }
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
