// vorn-cli: the headless front end over the same engines as the window program.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "files/data_root.h"
#include "files/record_io.h"
#include "meters/lcr_sine_sources.h"
#include "sine/sine_engine.h"
#include "sine/sine_file.h"

namespace {

// The stepped-sine settings of the setup file, read once when a command first needs them.
const vorn::TSinSettings& SineSetupSettings() {
  static const vorn::TSinSettings settings = [] {
    vorn::TSinEngine& e = vorn::SinEngine();
    try {
      vorn::LoadSinSetup(e);
    } catch (const vorn::FileError&) {
      // The setup file is optional: a damaged one leaves the defaults.
    }
    return e.running;
  }();
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::cli;
  GlobalOptions global;
  std::vector<std::string> rest;
  std::string error;
  if (!ParseGlobalOptions(argc, argv, global, rest, error)) {
    std::fprintf(stderr, "vorn-cli: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (rest.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return 2;
  }
  // --help anywhere (before or after the command) prints the usage on stdout: the same
  // text for every command, which the manual page is made from.
  for (const std::string& a : rest) {
    if (a == "--help" || a == "-h" || (&a == &rest.front() && a == "help")) {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
  }
  const std::string name = rest.front();
  rest.erase(rest.begin());
  for (const Command& c : CommandTable()) {
    if (name != c.name) continue;
    try {
      if (!global.home.empty()) vorn::SetInstallDir(global.home);
      // The LCR meter corrects its voltages by the sinusoidal calibration and takes its
      // analysis delay from the stepped-sine setup.
      vorn::UseSineSourcesForLcr(SineSetupSettings);
      return c.run(global, rest);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "vorn-cli %s: %s\n%s", name.c_str(), e.message.c_str(), Usage().c_str());
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vorn-cli %s: %s\n", name.c_str(), e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "vorn-cli: unknown command '%s'\n%s", name.c_str(), Usage().c_str());
  return 2;
}
