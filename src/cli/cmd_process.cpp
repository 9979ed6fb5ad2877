// vorn-cli process: one process applied to a measurement file, given by its operation and
// operands or by a process file, so that a folder of files can be processed by a script.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"
#include "processing/process_engine.h"
#include "processing/process_record.h"
#include "processing/process_rules.h"

namespace vorn::cli {
namespace {

bool HasExtension(const std::filesystem::path& p, const char* a, const char* b) {
  const std::string e = p.extension().string();
  return e == a || e == b;
}

TProcessRecord RecordFromOptions(const CommandArgs& a) {
  const std::string op = a.Require("op");
  const ProcessTool* tool = nullptr;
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
  const bool file_only = edits.page == kSourceFile;
  if (file_only && !ref) throw UsageError{"--op " + op + " wants --ref FILE"};
  if (edits.page == kSourceValue && ref) throw UsageError{"--op " + op + " takes no --ref"};
  r.Source = ref ? kSourceFile : kSourceValue;
  r.Value1 = static_cast<float>(a.Number("value", 0.0));
  r.Value2 = static_cast<float>(a.Number("imag", 0.0));
  r.Value3 = static_cast<float>(a.Number("param", 0.0));
  // The octave filter's bandwidth is its second value.
  if (r.Code == kProcFilter) r.Value2 = static_cast<float>(a.Number("param", 1.0));
  return r;
}

int RunProcess(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"out", "op", "value", "imag", "ref", "param", "process"});
  if (a.Positional().size() != 1) throw UsageError{"process wants one measurement file"};
  const std::filesystem::path in = a.Positional()[0];
  const std::string out = a.Require("out");
  if (HasExtension(in, ".sin", ".sini"))
    throw std::runtime_error(
        "stepped-sine files cannot be processed from the command line yet; the stepped-sine "
        "window's processing tools can");
  if (!HasExtension(in, ".mls", ".mlsi")) throw UsageError{"process reads .mls and .mlsi files"};

  TProcessRecord r;
  if (const auto proc = a.Get("process")) {
    for (const char* k : {"op", "value", "imag", "ref", "param"})
      if (a.Get(k)) throw UsageError{"--process takes the whole process from its file"};
    if (std::filesystem::path(*proc).extension() != ".mpro")
      throw UsageError{"an MLS file is processed by an .mpro process file"};
    const ProcessFileRead read = ReadProcessFile(*proc, ProcessTechnique::Mls);
    if (!read.record)
      throw std::runtime_error(std::string(kInvalidProcessFileText) + ": " + *proc + ": " +
                               read.error);
    r = *read.record;
  } else {
    r = RecordFromOptions(a);
  }

  MlsDocument doc = ReadMlsFile(in);
  if (r.Code != kProcNone && !CodeAvailable(ProcessTechnique::Mls, r.Code, doc.settings.Unit))
    throw std::runtime_error(std::string("\"") + ProcessToolOf(r.Code)->hint +
                             "\" is not available for impedance results");
  ProcessPlace place{std::filesystem::absolute(in).parent_path()};
  const ProcessOutcome o = ExecuteMlsProcess(r, doc.settings, doc.arrays, place);
  if (!o.ok) throw std::runtime_error("the process was not applied; the file is unchanged");
  doc.curve = StoredMagnitudeCurve(doc.arrays, doc.settings, doc.settings.ProcessedRelative != 0);
  const std::filesystem::path written = SaveMlsFile(out, doc);
  std::printf("written: %s\n", written.string().c_str());
  return 0;
}

const CommandRegistration reg(
    {"process",
     "process FILE --out FILE (--op add|sub|mul|div|db|divjw|muljw|spl|filter|shift|merge|ci|cv\n"
     "      [--value A] [--imag B] [--ref FILE] [--param C] | --process FILE.mpro)\n"
     "      one process on an MLS file: A and B the complex value (dB, Hz, ms, filter centre),\n"
     "      --ref the reference file, C the filter bandwidth in octaves, the impedance, the\n"
     "      transition frequency or the resistance",
     RunProcess});

}  // namespace
}  // namespace vorn::cli
