// vorn-cli: the headless front end over the same engines as the window program.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/version.h"
#include "files/data_root.h"
#include "files/record_io.h"

namespace {

int Demo(const vorn::cli::GlobalOptions&, const std::vector<std::string>&) {
  vorn::EnsureDataRoot();
  std::printf("VORN %s\n", vorn::VersionText());
  std::printf("data root: %s\n", vorn::InstallDir().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::cli;
  GlobalOptions global;
  std::vector<std::string> rest;
  std::string error;
  if (!ParseGlobalOptions(argc, argv, global, rest, error)) {
    std::fprintf(stderr, "vorn-cli: %s\n%s", error.c_str(), Usage());
    return 2;
  }
  if (rest.empty()) {
    std::fputs(Usage(), stderr);
    return 2;
  }
  const std::string command = rest.front();
  rest.erase(rest.begin());
  try {
    if (!global.home.empty()) vorn::SetInstallDir(global.home);
    if (command == "demo") return Demo(global, rest);
    if (command == "version") {
      std::printf("%s\n", vorn::VersionText());
      return 0;
    }
    std::fprintf(stderr, "vorn-cli: unknown command '%s'\n%s", command.c_str(), Usage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn-cli %s: %s\n", command.c_str(), e.what());
    return 1;
  }
}
