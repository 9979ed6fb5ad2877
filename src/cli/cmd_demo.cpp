// vorn-cli demo: an MLS measurement of a loudspeaker-like device in the virtual lab,
// saved into the data folder, with a short summary.

#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "core/version.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/setup_file.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"

namespace vorn::cli {
namespace {

// A closed-box woofer's roll-off, a crossover low-pass and the time of flight to 30 cm.
constexpr const char* kDemoDut = "highpass2:fc=60,q=0.9+lowpass2:fc=4000,q=0.6+delay:ms=0.9";

int RunDemo(const GlobalOptions& global, const std::vector<std::string>& args) {
  CommandArgs(args, {});
  std::printf("VORN %s\n", VersionText());
  std::printf("data root: %s\n", InstallDir().c_str());
  GlobalOptions g = global;
  if (g.dut.empty()) g.dut = kDemoDut;
  auto session = StartCliHardware(g, "sim");
  SetOutputLevel(Board().OutputLevel);
  TMlsSettings s = DefaultMlsSettings();
  SetMlsRate(s, 48000);
  SetMlsSize(s, 16384);
  s.Smoothing = 3;
  MlsDocument doc = MeasureMls(s, false);
  doc.name_notes.Notes = NotesOfMeasurement("vorn-cli demo: " + g.dut, VirtualLabDut());
  LoadSetup();
  std::filesystem::path folder = Setup().General.DataFolder;
  if (folder.empty() || !std::filesystem::is_directory(folder)) folder = DataPath("data");
  const auto path = SaveMlsFile(folder / "demo.mls", doc);
  PrintMlsSummary(doc, path.string());
  return 0;
}

const CommandRegistration reg(
    {"demo", "demo          an MLS measurement of a virtual loudspeaker, saved in data/", RunDemo});

}  // namespace
}  // namespace vorn::cli
