// vorn-cli calibrate mls: the MLS calibration procedure on the chosen backend; the files
// go into the data root's cal/ folder.

#include <cstdio>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "mls/mls_engine.h"
#include "sine/sine_calibration.h"

namespace vorn::cli {
namespace {

int RunCalibrate(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {});
  if (a.Positional().size() != 1 || (a.Positional()[0] != "mls" && a.Positional()[0] != "sine"))
    throw UsageError{"calibrate wants what to calibrate: mls or sine"};
  auto session = StartCliHardware(global);
  if (a.Positional()[0] == "sine") {
    TSinEngine& sine = SinEngine();
    sine.input_offset = 0;
    const auto file = RunSineCalibration(sine, [](int pct, const std::string& text) {
      std::string line = text;
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      std::printf("%3d%%  %s\n", pct, line.c_str());
      std::fflush(stdout);
    });
    std::printf("written: %s\n", file.string().c_str());
    return 0;
  }
  TMlsEngine engine;
  engine.callbacks.progress = [](int pct, const std::string& text) {
    std::string line = text;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    std::printf("%3d%%  %s\n", pct, line.c_str());
    std::fflush(stdout);
  };
  const auto files = RunMlsCalibration(engine);
  for (const auto& f : files) std::printf("written: %s\n", f.c_str());
  return 0;
}

const CommandRegistration reg(
    {"calibrate",
     "calibrate mls|sine the MLS calibration files (4 rates x 5 sizes), or the sinusoidal\n"
     "                cal/sinpci.cal, into cal/",
     RunCalibrate});

}  // namespace
}  // namespace vorn::cli
