// vorn-cli export: the text export of a measurement file.

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_file.h"

namespace vorn::cli {
namespace {

int RunExport(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"out", "mode", "step", "view"});
  if (a.Positional().size() != 1) throw UsageError{"export wants one file"};
  const std::string out = a.Require("out");
  const long mode = a.Integer("mode", 0);
  if (mode < 0 || mode > 2)
    throw UsageError{"--mode wants 0 (frequency response), 1 (spectrum) or 2 (time data)"};
  const long step = a.Integer("step", 0);
  MlsExportView view;
  const std::string v = a.Get("view", "impulse");
  if (v == "impulse")
    view.time_view = kViewImpulse;
  else if (v == "step")
    view.time_view = kViewStep;
  else if (v == "schroeder")
    view.time_view = kViewSchroeder;
  else if (v == "etc")
    view.time_view = kViewEtc;
  else
    throw UsageError{"--view wants impulse, step, schroeder or etc"};
  const std::filesystem::path file = a.Positional()[0];
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".sml") {
    // The parameter list of the main block; the MLS options do not apply.
    ExportTsText(ReadSmlFile(file).main, out);
    std::printf("exported: %s\n", out.c_str());
    return 0;
  }
  const MlsDocument d = ReadMlsFile(file);
  view.processed_relative = d.settings.processed_relative != 0;
  ExportMlsText(d, static_cast<int>(mode), static_cast<int>(step), out, view);
  std::printf("exported: %s\n", out.c_str());
  return 0;
}

const CommandRegistration reg(
    {"export",
     "export FILE --out TXT [--mode 0|1|2] [--step S] [--view impulse|step|schroeder|etc]\n"
     "                the text export of a measurement file (MLS; T&S .sml: the parameter list)",
     RunExport});

}  // namespace
}  // namespace vorn::cli
