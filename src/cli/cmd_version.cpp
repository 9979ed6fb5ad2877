/*
 * The version command prints the program version and the install directory that serves as the data
 * root.
 */
#include <cstdio>

#include "cli/commands.h"
#include "core/version.h"
#include "files/data_root.h"

namespace vorn::cli {
namespace {

int RunVersion(const GlobalOptions&, const std::vector<std::string>& args) {
  // Built only to check the arguments against an empty option list.
  CommandArgs(args, {});
  std::printf("VORN %s\n", VersionText());
  std::printf("data root: %s\n", InstallDir().c_str());
  return 0;
}

const CommandRegistration reg({"version", "version       the program version and data root",
                               RunVersion});

}  // namespace
}  // namespace vorn::cli
