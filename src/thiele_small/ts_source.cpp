#include "thiele_small/ts_source.h"

#include <cctype>

#include "files/lab_notes.h"
#include "files/record_io.h"
#include "interchange/frd_curve.h"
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

TSImpedanceCurve ZmaImpedanceCurve(const std::filesystem::path& path, std::string* notes) {
  const FrdTable table = ReadFrdFile(path);  // its message names the file and the line
  TCurveRecord record;
  try {
    record = CurveFromFrd(table, true, false);
  } catch (const InterchangeError& e) {
    throw FileError("No impedance curve in " + path.filename().string() + ": " + e.what());
  }
  const TSImpedanceCurve curve = CheckedCurve(path, record);
  if (notes) *notes = LabMarkInComments(path);
  return curve;
}

}  // namespace

TSImpedanceFileKind ImpedanceFileKindOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".mlsi") return TSImpedanceFileKind::Mls;
  if (ext == ".sini") return TSImpedanceFileKind::Sine;
  if (ext == ".zma") return TSImpedanceFileKind::Zma;
  return TSImpedanceFileKind::Other;
}

TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path, std::string* notes) {
  switch (ImpedanceFileKindOf(path)) {
    case TSImpedanceFileKind::Mls:
      return MlsImpedanceCurve(path, notes);
    case TSImpedanceFileKind::Sine:
      return SinImpedanceCurve(path, notes);
    case TSImpedanceFileKind::Zma:
      return ZmaImpedanceCurve(path, notes);
    case TSImpedanceFileKind::Other:
      break;
  }
  throw FileError("Not an impedance file (.mlsi, .sini or .zma): " + path.filename().string());
}

std::string TsCommentOfSources(const std::vector<std::string>& source_notes) {
  for (const std::string& n : source_notes)
    if (const std::optional<std::string> dut = LabDutOf(n)) return NotesOfMeasurement("", dut);
  return {};
}

}  // namespace vorn
