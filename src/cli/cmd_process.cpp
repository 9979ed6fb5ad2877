// vorn-cli process: one process applied to a measurement file (MLS or stepped sine), given
// by its operation and operands or by a process file, so that a folder of files can be
// processed by a script.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"
#include "processing/process_engine.h"
#include "processing/process_record.h"
#include "processing/process_rules.h"
#include "processing/sin_process_host.h"
#include "sine/sine_curves.h"
#include "sine/sine_file.h"
#include "sine/sine_processing.h"

namespace vorn::cli {
namespace {

// Applies one process to one MLS or stepped-sine file and writes the result under --out. The
// input's extension picks the technique. The process record comes either from --op and its
// operands or from a process file whose extension must match the technique; mixing the two forms
// is a usage error. CheckAvailable rejects a tool that the technique or the file's unit cannot
// take, and a process that reports failure throws before anything is saved. The engine receives a
// ProcessPlace holding the input file's absolute folder.
std::optional<ProcessTechnique> TechniqueOfFile(const std::filesystem::path& p) {
  const std::string e = LowerExtension(p);
  if (e == ".mls" || e == ".mlsi") return ProcessTechnique::Mls;
  if (e == ".sin" || e == ".sini") return ProcessTechnique::Sin;
  return std::nullopt;
}

TProcessRecord RecordFromOptions(const CommandArgs& a) {
  const std::string op = a.Require("op");
  const ProcessTool* tool = nullptr;
  // The loop scans every tool and keeps the last one whose cli name equals --op.
  for (const ProcessTool& t : ProcessTools())
    if (op == t.cli) tool = &t;
  if (!tool)
    throw UsageError{
        "--op wants add, sub, mul, div, db, divjw, muljw, spl, filter, shift, merge, "
        "ci or cv"};
  TProcessRecord r;
  r.Code = tool->code;
  const ProcessEdits edits = EditsOf(r.Code);
  const auto ref = a.Get("ref");
  if (ref) r.FileName = *ref;
  // The tool's edit page decides whether --ref is required (file page), forbidden (value page) or
  // optional (any other page).
  const bool file_only = edits.page == kSourceFile;
  if (file_only && !ref) throw UsageError{"--op " + op + " wants --ref FILE"};
  if (edits.page == kSourceValue && ref) throw UsageError{"--op " + op + " takes no --ref"};
  // The source follows only whether --ref was given.
  r.Source = ref ? kSourceFile : kSourceValue;
  // Missing operands default to 0. For example, --op add with no --value gives 0 for Value1.
  r.Value1 = static_cast<float>(a.Number("value", 0.0));
  r.Value2 = static_cast<float>(a.Number("imag", 0.0));
  r.Value3 = static_cast<float>(a.Number("param", 0.0));
  // The octave filter's bandwidth is its second value.
  if (r.Code == kProcFilter) r.Value2 = static_cast<float>(a.Number("param", 1.0));
  return r;
}

TProcessRecord RecordFromFile(const CommandArgs& a, const std::string& proc, ProcessTechnique t) {
  // Any operand option next to --process is a usage error, because the file supplies the whole
  // record.
  for (const char* k : {"op", "value", "imag", "ref", "param"})
    if (a.Get(k)) throw UsageError{"--process takes the whole process from its file"};
  const bool mls = t == ProcessTechnique::Mls;
  // An MLS file needs an .mpro process file and a stepped-sine file needs .spro.
  if (LowerExtension(proc) != (mls ? ".mpro" : ".spro"))
    throw UsageError{mls ? "an MLS file is processed by an .mpro process file"
                         : "a stepped-sine file is processed by an .spro process file"};
  const ProcessFileRead read = ReadProcessFile(proc, t);
  // A read that yields no record becomes a runtime error naming the file and the reader's error
  // text.
  if (!read.record)
    throw std::runtime_error(std::string(kInvalidProcessFileText) + ": " + proc + ": " +
                             read.error);
  return *read.record;
}

void CheckAvailable(ProcessTechnique t, const TProcessRecord& r, std::uint8_t unit) {
  // kProcNone passes unchecked, since no tool is applied.
  if (r.Code == kProcNone) return;
  // The technique must have the code first; the code must then be available for the file's unit.
  if (!TechniqueHasCode(t, r.Code))
    throw UsageError{std::string("\"") + ProcessToolOf(r.Code)->hint +
                     "\" is not one of the stepped-sine tools"};
  if (!CodeAvailable(t, r.Code, unit))
    throw std::runtime_error(std::string("\"") + ProcessToolOf(r.Code)->hint +
                             "\" is not available for impedance results");
}

[[noreturn]] void NotApplied() {
  throw std::runtime_error("the process was not applied; the file is unchanged");
}

std::filesystem::path ProcessMls(const std::filesystem::path& in, const std::string& out,
                                 const TProcessRecord& r, const ProcessPlace& place) {
  MlsDocument doc = ReadMlsFile(in);
  CheckAvailable(ProcessTechnique::Mls, r, doc.settings.Unit);
  if (!ExecuteMlsProcess(r, doc.settings, doc.arrays, place).ok) NotApplied();
  // The stored magnitude curve is rebuilt from the processed arrays. It is relative when the
  // settings flag the processed result as relative.
  doc.curve = StoredMagnitudeCurve(doc.arrays, doc.settings, doc.settings.ProcessedRelative != 0);
  return SaveMlsFile(out, doc);
}

std::filesystem::path ProcessSin(const std::filesystem::path& in, const std::string& out,
                                 const TProcessRecord& r, const ProcessPlace& place) {
  SinMeasurement m = ReadSinFile(in);
  CheckAvailable(ProcessTechnique::Sin, r, m.settings.Unit);
  ProcessOutcome o;
  WithSinProcessData(m.settings, m.results.Fundamental,
                     [&](const SinProcessData& d) { o = ApplySinProcess(r, d, place); });
  if (!o.ok) NotApplied();
  if (o.unit_ohm) {
    // The stored scale was one of decibels: the impedance takes its own.
    SinCurveOptions shown;
    // With smoothing off, the new scale comes from the unsmoothed curve's maximum.
    shown.smooth = false;
    const VerticalRange v =
        SinAutoScale(BuildSinCurve(m.results.Fundamental, m.settings, shown).max, m.settings);
    m.settings.MagTop = v.top;
    m.settings.MagBottom = v.bottom;
  }
  // The stored curve is rebuilt after any scale change, from the processed fundamental table.
  m.curve = SinStoredCurve(m.results.Fundamental, m.settings, false);
  return SaveSinFile(out, std::move(m));
}

int RunProcess(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"out", "op", "value", "imag", "ref", "param", "process"});
  if (a.Positional().size() != 1) throw UsageError{"process wants one measurement file"};
  const std::filesystem::path in = a.Positional()[0];
  const std::string out = a.Require("out");
  const std::optional<ProcessTechnique> t = TechniqueOfFile(in);
  if (!t) throw UsageError{"process reads .mls, .mlsi, .sin and .sini files"};
  const auto proc = a.Get("process");
  const TProcessRecord r = proc ? RecordFromFile(a, *proc, *t) : RecordFromOptions(a);
  // Making the path absolute first means a bare file name still yields a real folder, the current
  // directory.
  const ProcessPlace place{std::filesystem::absolute(in).parent_path()};
  const std::filesystem::path written =
      *t == ProcessTechnique::Mls ? ProcessMls(in, out, r, place) : ProcessSin(in, out, r, place);
  std::printf("written: %s\n", written.string().c_str());
  return 0;
}

const CommandRegistration reg(
    {"process",
     "process FILE --out FILE (--op add|sub|mul|div|db|divjw|muljw|spl|filter|shift|merge|ci|cv\n"
     "      [--value A] [--imag B] [--ref FILE] [--param C] | --process FILE.mpro|FILE.spro)\n"
     "      one process on an MLS (.mls, .mlsi) or stepped-sine (.sin, .sini) file: A and B the\n"
     "      complex value (dB, Hz, ms, filter centre), --ref the reference file, C the filter\n"
     "      bandwidth in octaves (MLS only), the impedance, the transition frequency or the\n"
     "      resistance; an impedance result is written as .mlsi or .sini",
     RunProcess});

}  // namespace
}  // namespace vorn::cli
