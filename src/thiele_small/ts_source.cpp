#include "thiele_small/ts_source.h"

#include <cctype>

#include "files/lab_notes.h"
#include "mls/mls_file.h"
#include "sine/sine_curves.h"
#include "sine/sine_file.h"

namespace vorn {
namespace {

TSImpedanceCurve CheckedCurve(const std::filesystem::path& path, const TCurveRecord& record) {
  const std::string fault = ImpedanceCurveFault(record);
  if (!fault.empty())
    throw FileError("No impedance curve in " + path.filename().string() + ": " + fault);
  return ImpedanceCurveFrom(record);
}

TSImpedanceCurve MlsImpedanceCurve(const std::filesystem::path& path, std::string* notes) {
  const MlsDocument d = ReadMlsFile(path);
  if (d.settings.Unit != kMlsOhm)
    throw FileError("No impedance curve in " + path.filename().string() +
                    ": it was not measured in Ohm");
  if (notes) *notes = d.name_notes.Notes;
  return CheckedCurve(path, d.curve);
}

TSImpedanceCurve SinImpedanceCurve(const std::filesystem::path& path, std::string* notes) {
  const SinMeasurement m = ReadSinFile(path);
  // Post-processing can leave results relative to a reference (dB), which are no ohms.
  if (m.settings.Unit != kSinOhm || m.settings.Relative)
    throw FileError("No impedance curve in " + path.filename().string() +
                    ": it was not measured in Ohm");
  TCurveRecord record = m.curve;
  // The file keeps the curve the window showed when it was saved; saved while the phase was
  // shown, that curve is in degrees, so the magnitude is drawn again from the result table
  // the same way (unsmoothed).
  if (record.Axis != 0) {
    SinCurveOptions o;
    o.smooth = false;
    o.wrap = false;
    record = BuildSinCurve(m.results.Fundamental, m.settings, o).curve;
  }
  if (notes) *notes = m.notes;
  return CheckedCurve(path, record);
}

}  // namespace

TSImpedanceFileKind ImpedanceFileKindOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".mlsi") return TSImpedanceFileKind::Mls;
  if (ext == ".sini") return TSImpedanceFileKind::Sine;
  return TSImpedanceFileKind::Other;
}

TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path, std::string* notes) {
  switch (ImpedanceFileKindOf(path)) {
    case TSImpedanceFileKind::Mls:
      return MlsImpedanceCurve(path, notes);
    case TSImpedanceFileKind::Sine:
      return SinImpedanceCurve(path, notes);
    case TSImpedanceFileKind::Other:
      break;
  }
  throw FileError("Not an impedance file (.mlsi or .sini): " + path.filename().string());
}

std::string TsCommentOfSources(const std::vector<std::string>& source_notes) {
  for (const std::string& n : source_notes)
    if (const std::optional<std::string> dut = LabDutOf(n)) return NotesOfMeasurement("", dut);
  return {};
}

}  // namespace vorn
