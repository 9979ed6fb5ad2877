#include "cli/cli_options.h"

namespace vorn::cli {

const char* Usage() {
  return "usage: vorn-cli [--home DIR] [--backend none|sim|linux] [--dut DUT] COMMAND "
         "[options]\n"
         "commands:\n"
         "  demo          a short demonstration in the virtual lab\n"
         "  version       print the program version\n";
}

bool ParseGlobalOptions(int argc, char** argv, GlobalOptions& out, std::vector<std::string>& rest,
                        std::string& error) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = nullptr;
    if (a == "--home") target = &out.home;
    if (a == "--backend") target = &out.backend;
    if (a == "--dut") target = &out.dut;
    if (!target) break;
    if (i + 1 >= argc) {
      error = "option " + a + " needs a value";
      return false;
    }
    *target = argv[++i];
  }
  if (!out.backend.empty() && out.backend != "none" && out.backend != "sim" &&
      out.backend != "linux") {
    error = "unknown backend '" + out.backend + "' (use none, sim or linux)";
    return false;
  }
  for (; i < argc; ++i) rest.emplace_back(argv[i]);
  return true;
}

}  // namespace vorn::cli
