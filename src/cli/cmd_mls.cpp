// vorn-cli mls: one MLS measurement on the chosen backend, saved as a .mls (.mlsi) file.

#include <cstdio>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_settings.h"

namespace vorn::cli {
namespace {

// Takes the edited settings of the saved MLS setup and overlays each option that was given. It
// then checks the ranges, starts the hardware, applies the output level, measures, attaches the
// notes, saves the file and prints a summary. Every option check, including the --level parse,
// runs before StartCliHardware, so a usage error never opens the hardware. The window bounds are
// checked after --size, --start and --stop have all been applied.
int RunMls(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args,
                      {"out", "size", "rate", "channel", "unit", "averages", "window", "start",
                       "stop", "stimulus", "level", "notes"},
                      {"autorange"});
  const std::string out = a.Require("out");
  EnsureDataRoot();
  // An option that is left out keeps the value stored in the setup.
  TMlsSettings s = LoadMlsSetup().edited;
  if (auto v = a.Get("rate")) SetMlsRate(s, ParseMlsRateOption(*v));
  if (auto v = a.Get("size")) SetMlsSize(s, ParseMlsSizeOption(*v));
  if (auto v = a.Get("channel")) s.Channel = ParseMlsChannelOption(*v);
  if (auto v = a.Get("unit")) s.Unit = ParseMlsUnitOption(*v);
  if (a.Get("averages")) {
    const long m = a.Integer("averages", 1);
    if (m < 1 || m > 10000) throw UsageError{"--averages wants 1 ... 10000"};
    s.Averages = static_cast<std::int32_t>(m);
  }
  if (a.Get("window")) {
    const long w = a.Integer("window", 0);
    if (w < 0 || w > 4) throw UsageError{"--window wants 0 ... 4"};
    s.Window = static_cast<std::uint8_t>(w);
  }
  if (a.Get("start")) s.WindowStart = static_cast<std::int32_t>(a.Integer("start", 0));
  // When --stop is given without a value that reads as a number, the fallback is the last sample
  // of the current size. For example, a size of 16384 gives 16383.
  if (a.Get("stop")) s.WindowStop = static_cast<std::int32_t>(a.Integer("stop", s.Size - 1));
  // This check runs even when neither --start nor --stop is given, so a saved window that no
  // longer fits a new --size is rejected. For example, a start of 5000 with a size of 4096 fails.
  if (s.WindowStart < 0 || s.WindowStart >= s.Size)
    throw UsageError{"--start wants a sample index 0 ... N-1"};
  if (s.WindowStop <= s.WindowStart) throw UsageError{"--stop must lie after --start"};
  if (auto v = a.Get("stimulus")) {
    if (*v != "mls" && *v != "impulse") throw UsageError{"--stimulus wants mls or impulse"};
    // The stimulus is stored as a code: 1 for impulse and 0 for mls.
    s.Stimulus = *v == "impulse" ? 1 : 0;
  }
  const std::optional<float> level = OutputLevelOption(a);

  auto session = StartCliHardware(global);
  // --level replaces the board's level. Either way, the board's current level is then applied to
  // the output.
  if (level) Board().OutputLevel = *level;
  SetOutputLevel(Board().OutputLevel);
  MlsDocument doc = MeasureMls(s, a.Flag("autorange"));
  doc.name_notes.Notes = NotesOfMeasurement(a.Get("notes", ""), VirtualLabDut());
  const auto path = SaveMlsFile(out, doc);
  PrintMlsSummary(doc, path.string());
  return 0;
}

const CommandRegistration reg(
    {"mls",
     "mls --out FILE [--size 4k..128k] [--rate 48000|24000|12000|8000] [--channel A|B|BAL]\n"
     "      [--unit dBV|dBu|dBSPL|dBRel|Ohm] [--averages M] [--window 0..4] [--start I]\n"
     "      [--stop I] [--stimulus mls|impulse] [--level DB] [--autorange] [--notes TEXT]\n"
     "                one MLS measurement saved as .mls (.mlsi for Ohm)",
     RunMls});

}  // namespace
}  // namespace vorn::cli
