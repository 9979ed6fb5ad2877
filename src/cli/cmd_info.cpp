// vorn-cli info: one JSON object describing a measurement file of any kind the program
// writes.

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"

namespace vorn::cli {
namespace {

int RunInfo(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {});
  if (a.Positional().size() != 1) throw UsageError{"info wants one file"};
  const std::filesystem::path file = a.Positional()[0];
  const std::string json = FileKindOf(file, "info").info(file);
  std::fputs((json + "\n").c_str(), stdout);
  return 0;
}

const std::string& Synopsis() {
  static const std::string s =
      "info FILE     one JSON object describing a measurement file (" + KnownExtensions() + ")";
  return s;
}

const CommandRegistration reg({"info", Synopsis().c_str(), RunInfo});

}  // namespace
}  // namespace vorn::cli
