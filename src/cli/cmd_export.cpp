// vorn-cli export: the text export of a measurement file, in the modes of its technique.

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"

namespace vorn::cli {
namespace {

int RunExport(const GlobalOptions&, const std::vector<std::string>& args) {
  // displayed and gated are flags that take no value; every other key wants one. The writer chosen
  // by FileKindOf receives a and reads the remaining options from it.
  const CommandArgs a(args, {"out", "mode", "step", "view", "format", "ppo", "response"},
                      {"displayed", "gated"});
  if (a.Positional().size() != 1) throw UsageError{"export wants one file"};
  const std::string out = a.Require("out");
  const std::filesystem::path file = a.Positional()[0];
  FileKindOf(file, "export").export_text(file, out, a);
  std::printf("exported: %s\n", out.c_str());
  return 0;
}

const std::string& Synopsis() {
  // The usage text is built once and kept static, so the c_str() handed to the registration stays
  // valid. It appends the export options of each file kind from UsageByKind.
  static const std::string s =
      "export FILE --out OUT [--format txt|frd|zma|wav|csv] [options]  a measurement file as\n"
      "              text (the program's own export, or CSV) or in an interchange format" +
      UsageByKind(&FileKind::export_options);
  return s;
}

const CommandRegistration reg({"export", Synopsis().c_str(), RunExport});

}  // namespace
}  // namespace vorn::cli
