#include <cstdio>

#include "cli/commands.h"
#include "core/version.h"
#include "files/data_root.h"

namespace vorn::cli {
namespace {

// Grows into an MLS measurement of a virtual-lab loudspeaker once that engine exists.
int RunDemo(const GlobalOptions&, const std::vector<std::string>& args) {
  CommandArgs(args, {});
  EnsureDataRoot();
  std::printf("VORN %s\n", VersionText());
  std::printf("data root: %s\n", InstallDir().c_str());
  return 0;
}

const CommandRegistration reg({"demo", "demo          a short demonstration in the virtual lab",
                               RunDemo});

}  // namespace
}  // namespace vorn::cli
