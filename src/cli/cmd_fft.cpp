// vorn-cli fft: runs the spectrum analyser until its averaging is complete and saves the
// measurement as a .fft file.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/generator_option.h"
#include "cli/hardware_session.h"
#include "core/sample_rates.h"
#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/virtual_lab.h"

namespace vorn::cli {
namespace {

// Looks text up in table. On a miss, the usage error lists the accepted names in the map's sorted
// key order.
template <typename T>
T Pick(const std::map<std::string, T>& table, const std::string& key, const std::string& text) {
  const auto it = table.find(text);
  if (it != table.end()) return it->second;
  std::string names;
  for (const auto& [name, value] : table) names += (names.empty() ? "" : ", ") + name;
  throw UsageError{"--" + key + " wants one of " + names + ", not '" + text + "'"};
}

// A window is given by its number 0 ... 5 or by its name in any letter case, and both forms map to
// the same code. Example: "Hanning" and "1" both give 1.
std::uint8_t ParseWindow(const std::string& text) {
  static const std::map<std::string, std::uint8_t> names = {
      {"0", 0},       {"1", 1},        {"2", 2},           {"3", 3},
      {"4", 4},       {"5", 5},        {"rectangular", 0}, {"hanning", 1},
      {"hamming", 2}, {"blackman", 3}, {"bartlett", 4},    {"flattop", 5}};
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Pick(names, "window", lower);
}

int RunFft(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"out", "size", "rate", "window", "averages", "mode", "axis", "channel",
                             "unit", "generator"});
  const std::string out = a.Require("out");
  TFFTSettings s;
  const long size = a.Integer("size", 4096);
  // (size & (size - 1)) is zero only for powers of two. Example: 4096 & 4095 = 0, while 3000 &
  // 2999 is not zero.
  if (size < 256 || size > 65536 || (size & (size - 1)) != 0)
    throw UsageError{"--size wants a power of two from 256 to 65536"};
  s.Size = static_cast<std::uint32_t>(size);
  const long rate = a.Integer("rate", 48000);
  if (!IsSampleRate(rate)) throw UsageError{"--rate wants 48000, 24000, 12000 or 8000"};
  s.Rate = static_cast<std::uint16_t>(rate);
  s.Window = ParseWindow(a.Get("window", "0"));
  const long averages = a.Integer("averages", 1);
  if (averages < 1 || averages > 100000) throw UsageError{"--averages wants 1 ... 100000"};
  s.TargetAverages = static_cast<std::int32_t>(averages);
  s.AvgMode =
      Pick<std::uint8_t>({{"lin", kFftAvgLin}, {"exp", kFftAvgExp}}, "mode", a.Get("mode", "lin"));
  s.Axis = Pick<std::uint8_t>({{"log", kFftAxisLog},
                               {"third", kFftAxisThird},
                               {"sixth", kFftAxisSixth},
                               {"linear", kFftAxisLinear}},
                              "axis", a.Get("axis", "log"));
  s.Channel =
      Pick<std::uint8_t>({{"A", kFftChA}, {"B", kFftChB}, {"A-B", kFftChAminusB}, {"AB", kFftChAB}},
                         "channel", a.Get("channel", "A"));
  s.Unit = Pick<std::uint8_t>(
      {{"dBV", kFftDbv}, {"dBu", kFftDbu}, {"dBSPL", kFftDbspl}, {"dBRel", kFftDbrel}}, "unit",
      a.Get("unit", "dBV"));
  // Both graphs take the vertical limits that belong to the chosen unit.
  const VerticalRange range = UnitVerticalRange(s.Unit);
  s.Graph1Top = s.Graph2Top = range.top;
  s.Graph1Bottom = s.Graph2Bottom = range.bottom;
  ApplyFrequencyRange(s);
  const GeneratorChoice gen = ParseGenerator(a.Get("generator", "off"));

  EnsureDataRoot();
  const auto session = OpenCliHardware(global);
  // A level given with the generator replaces the board's output level before the level is set.
  if (gen.has_level) Board().OutputLevel = gen.level;
  SetOutputLevel(Board().OutputLevel);
  StartGenerator(gen);

  FftAnalyser& fft = Analyser();
  LoadFftSetup(fft);
  // No option sets RelRef, so it is taken from the stored setup. Every other field of the edited
  // settings is replaced by s.
  const TFFTSettings kept = fft.Edited();
  s.RelRef = kept.RelRef;
  fft.Edited() = s;
  fft.Start();
  // Passes run back to back; one that finds no new data waits a quarter block. A measurement
  // that makes no progress for a generous time is abandoned.
  Clock& clock = *ActiveBackend().clock;
  // Example: 4096 points at 48000 Hz make a block of about 85.3 ms, so an idle pass sleeps about
  // 21.3 ms. With one average the limit is 21 * 85.3 * 8 + 20000, about 34.3 s.
  const double block_ms = 1000.0 * s.Size / s.Rate;
  const double limit_ms = (s.TargetAverages + 20) * block_ms * 8.0 + 20000.0;
  const double t0 = clock.NowMs();
  while (fft.IsRunning()) {
    // With exponential averaging the loop also ends once the running count exceeds the target.
    // Otherwise only the analyser stopping ends it.
    if (s.AvgMode == kFftAvgExp && fft.Running().AverageCount > s.TargetAverages) break;
    if (!fft.ProcessPass()) clock.SleepMs(block_ms / 4.0);
    // The limit is counted from the start of the run on the backend's clock, so it holds in the
    // virtual lab too.
    if (clock.NowMs() - t0 > limit_ms) {
      fft.Stop();
      throw std::runtime_error("the analyser received no usable data; check the input");
    }
  }
  fft.Stop();
  if (gen.play) StopGenerator();
  // The analyser ended by itself: its message is the reason, and the file is not written.
  if (!fft.Failure().empty()) throw std::runtime_error(fft.Failure());
  SaveFftFile(fft, out, NotesOfMeasurement("", VirtualLabDut()));

  // Channel B shows data set 1; every other channel setting shows data set 0.
  const auto d = fft.Shown(fft.Running().Channel == kFftChB ? 1 : 0);
  // The search covers bins 1 up to half the shown data and skips bin 0. peak stays at 1 when no
  // later bin is larger.
  std::size_t peak = 1;
  for (std::size_t k = 2; k < d.size() / 2; ++k)
    if (d[k] > d[peak]) peak = k;
  const TFFTSettings& r = fft.Running();
  const float sens = r.Channel == kFftChB ? r.MicSensB : r.MicSensA;
  std::printf("averages: %d\n", fft.ShownAverages());
  // The bin's power is turned into dB with a tiny floor, so an empty bin gives about -180 dB
  // instead of minus infinity. It is then shifted into the chosen unit using the channel's
  // microphone sensitivity and RelRef.
  std::printf("largest bin: %zu (%.2f Hz) %.2f %s\n", peak, peak * fft.BinWidth(),
              10.0 * std::log10(d[peak] + 1e-18) + UnitOffset(r.Unit, sens, r.RelRef),
              UnitName(r.Unit));
  if (r.Overload) std::printf("OVERLOADED\n");
  std::printf("saved %s\n", out.c_str());
  return 0;
}

const CommandRegistration reg(
    {"fft",
     "fft --out FILE.fft [--size N] [--rate R] [--window W] [--averages T]\n"
     "              [--mode lin|exp] [--axis log|third|sixth|linear] [--channel A|B|A-B|AB]\n"
     "              [--unit dBV|dBu|dBSPL|dBRel] [--generator sine:f=HZ,level=DBU]\n"
     "              run the spectrum analyser until its averaging is complete and save",
     RunFft});

}  // namespace
}  // namespace vorn::cli
