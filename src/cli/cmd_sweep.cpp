// vorn-cli sweep: one log-sweep measurement on the chosen backend, saved as a .lsw file
// with its linear and harmonic impulse responses.

#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/mls_cli.h"
#include "core/measurement_date.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "sweep/sweep_distortion.h"
#include "sweep/sweep_engine.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_settings_edit.h"
#include "sweep/sweep_views.h"

namespace vorn::cli {
namespace {

// Runs one logarithmic sweep. The --out name must carry the sweep extension, and the options
// overlay the saved sweep setup; FloatOption passes the saved value as the fallback.
// SweepSettingsProblem rejects bad combinations before the hardware starts. After the session
// starts, the board's level and the current date go into the settings, so the file records the
// level that was applied. The summary reads magnitudes from the linear response's stored curve,
// plus the 2nd and 3rd harmonic ratios, at ten spot frequencies.
float FloatOption(const CommandArgs& a, const std::string& key, float fallback) {
  return static_cast<float>(a.Number(key, fallback));
}

void PrintSweepSummary(const SweepDocument& d, const std::string& path) {
  const TSweepSettings& s = d.settings;
  std::printf("saved: %s\n", path.c_str());
  std::printf(
      "log sweep %g ... %g Hz in %g s (+%g s), %d average(s), %s, %s, level %.1f dBu, "
      "aligned by %s (%d frames)\n",
      s.StartFreq, s.StopFreq, s.Seconds, s.TailSeconds, s.Averages, MlsChannelName(s.Channel),
      MlsUnitName(s.Unit), s.OutputLevel,
      s.Alignment == kAlignReference ? "the reference on CH B" : "the round trip",
      d.result.latency);
  if (d.result.overload) std::printf("overload: the capture reached full scale\n");
  const MlsDocument m = SweepLinearDocument(d);
  const std::vector<double> f = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  const std::vector<double> h2 = HarmonicRatios(d.result, s, 2, f);
  const std::vector<double> h3 = HarmonicRatios(d.result, s, 3, f);
  // A ratio of zero or less has no decibel value and prints as nan. For example, a ratio of 0.01
  // gives -40 dB.
  auto db = [](double r) { return r > 0 ? 20 * std::log10(r) : NAN; };
  std::printf("%10s  %12s  %10s  %10s\n", "Hz", MlsUnitName(s.Unit), "H2 dB", "H3 dB");
  const TMlsSettings& v = m.settings;
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Frequencies outside the curve's start ... stop range are skipped, and the stop itself is
    // excluded.
    if (f[i] < v.StartFreq || f[i] >= v.StopFreq) continue;
    // The index treats the curve as 2048 points spaced logarithmically from start to stop. For
    // example, with start 20 and stop 20000, f = 632.5 gives x = 2048 * ln(31.6) / ln(1000) ≈
    // 1024.
    const double x =
        2048.0 * std::log(f[i] / v.StartFreq) / std::log(double(v.StopFreq) / v.StartFreq);
    // The clamp keeps a frequency just below stop from rounding up to 2048.
    const int p = std::min(2047, static_cast<int>(std::lround(x)));
    std::printf("%10.0f  %12.2f  %10.1f  %10.1f\n", f[i], m.curve.Points[p], db(h2[i]), db(h3[i]));
  }
}

int RunSweep(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args,
                      {"out", "f1", "f2", "seconds", "tail", "averages", "size", "channel", "unit",
                       "level", "align", "notes"},
                      {"autorange"});
  const std::string out = a.Require("out");
  if (LowerExtension(out) != kSweepExtension)
    throw UsageError{std::string("--out wants a ") + kSweepExtension + " file"};
  EnsureDataRoot();
  TSweepSettings s = LoadSweepSetup();
  s.StartFreq = FloatOption(a, "f1", s.StartFreq);
  s.StopFreq = FloatOption(a, "f2", s.StopFreq);
  s.Seconds = FloatOption(a, "seconds", s.Seconds);
  // The tail is changed through SetSweepTail, and only when --tail is given.
  if (a.Get("tail")) SetSweepTail(s, FloatOption(a, "tail", s.TailSeconds));
  // Averages is range-checked even when not given, against the saved value. The upper bound is
  // kSweepMaxAverages.
  const long averages = a.Integer("averages", s.Averages);
  if (averages < 1 || averages > kSweepMaxAverages) throw UsageError{"--averages wants 1 ... 1000"};
  s.Averages = static_cast<std::int32_t>(averages);
  if (a.Get("size")) s.Size = ParseMlsSizeOption(*a.Get("size"));
  if (auto v = a.Get("channel")) s.Channel = ParseMlsChannelOption(*v);
  if (auto v = a.Get("unit")) s.Unit = ParseMlsUnitOption(*v);
  if (auto v = a.Get("align")) {
    if (*v != "latency" && *v != "reference")
      throw UsageError{"--align wants latency or reference"};
    s.Alignment = *v == "reference" ? kAlignReference : kAlignLatency;
  }
  // All cross-option rules are checked at once here, after every option has been applied.
  if (auto problem = SweepSettingsProblem(s)) throw UsageError{*problem};
  const std::optional<float> level = OutputLevelOption(a);

  auto session = StartCliHardware(global);
  if (level) Board().OutputLevel = *level;
  SetOutputLevel(Board().OutputLevel);
  // The level actually applied to the board is copied into the settings that are saved.
  s.OutputLevel = Board().OutputLevel;
  s.Date = MeasurementDateNow();
  TSweepEngine engine;
  engine.autorange = a.Flag("autorange");
  MeasureSweep(engine, s);
  SweepDocument doc;
  doc.settings = s;
  doc.view = SweepViewSettings(s);
  doc.result = engine.result;
  doc.name_notes.Notes = NotesOfMeasurement(a.Get("notes", ""), VirtualLabDut());
  SaveSweepFile(out, doc);
  // The summary prints the --out text as the saved path.
  PrintSweepSummary(doc, out);
  return 0;
}

const CommandRegistration reg(
    {"sweep",
     "sweep --out FILE.lsw [--f1 HZ] [--f2 HZ] [--seconds T] [--tail T] [--averages M]\n"
     "      [--size 4k..128k] [--channel A|B|BAL] [--unit dBV|dBu|dBSPL|dBRel]\n"
     "      [--align latency|reference] [--level DB] [--autorange] [--notes TEXT]\n"
     "                one exponential sine sweep (0.5 ... 60 s): linear and 2nd to 5th\n"
     "                harmonic impulse responses saved as .lsw",
     RunSweep});

}  // namespace
}  // namespace vorn::cli
