// vorn-cli sine: one stepped or continuous sine sweep on the chosen backend, saved as a
// .sin (.sini for Ohm) file. The options pass through the settings dialog's rules.

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "files/lab_notes.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "sine/sine_calibration.h"
#include "sine/sine_curves.h"
#include "sine/sine_file.h"
#include "sine/sine_settings_edit.h"

namespace vorn::cli {
namespace {

// Runs one sine sweep. Only the flag conflicts and --level are checked before the hardware starts.
// After that, the saved setup loads into the shared engine, and the frequency, resolution, mode
// and delay options pass through the dialog's field rules before channel, unit and Hann are set on
// the edited settings. The sweep runs to its end, with a progress bar when stderr is a terminal,
// and the callbacks are reset afterwards. The vertical scale is then set from the automatic scale
// of the result, and the measurement is saved and summarised.
int ResolutionItem(const std::string& text) {
  static const char* kNames[] = {"3", "6", "12", "24", "48"};
  // Accepts both "12" and "1/12" forms and returns the item index. For example, both "12" and
  // "1/12" give 2.
  for (int i = 0; i < 5; ++i)
    if (text == kNames[i] || text == std::string("1/") + kNames[i]) return i;
  throw UsageError{"--resolution wants 3, 6, 12, 24 or 48 (fractions of an octave), not '" + text +
                   "'"};
}

// The step and a bar on one terminal line, rewritten in place.
void ShowProgress(float f, int j, int n) {
  constexpr int kWidth = 30;
  // The bar fills by finished steps. With 30 columns and 10 steps, step index 4 gives (5*30)/10 =
  // 15 marks; with no steps the bar shows full.
  const int done = n > 0 ? (j + 1) * kWidth / n : kWidth;
  // The leading carriage return redraws the same line. The caller prints a single newline once the
  // sweep ends.
  std::fprintf(stderr, "\r%10.2f Hz  [%s%s] %d/%d", static_cast<double>(f),
               std::string(static_cast<std::size_t>(done), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - done), '.').c_str(), j + 1, n);
  std::fflush(stderr);
}

void PrintSummary(const TSinEngine& e, const std::string& path) {
  const TSinSettings& s = e.running;
  std::printf("saved: %s\n", path.c_str());
  std::printf(
      "sine %s, %s, %s, %s, %d steps %.2f ... %.2f Hz, %s\n",
      s.Gated ? "gated" : (s.Stepped ? "stepped" : "continuous"), SinResolutionText(s.Resolution),
      SinChannelText(s.Channel), SinUnitText(s.Unit), e.steps.Count,
      static_cast<double>(e.results.Fundamental[0].Freq),
      static_cast<double>(e.results.Fundamental[SinTableCount(e.results.Fundamental) - 1].Freq),
      e.calibrated ? "calibrated" : "uncalibrated (no cal/sinpci.cal)");
  if (e.overload) std::printf("overload: the capture reached full scale\n");
  const TCurveRecord mag = BuildSinCurve(e.results.Fundamental, s, {}).curve;
  SinCurveOptions ph;
  ph.phase = true;
  const TCurveRecord phase = BuildSinCurve(e.results.Fundamental, s, ph).curve;
  std::printf("%10s  %12s  %10s\n", "Hz", SinUnitText(s.Unit), "deg");
  for (float f :
       {20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f}) {
    // Only spot frequencies inside the curve's range, and with a grid point at or above them, are
    // printed. The same index is read from the phase curve.
    if (f < mag.FirstX || f > mag.LastX) continue;
    const int i = SinGridPointAtOrAbove(mag, f, 0);
    if (i < 0) continue;
    std::printf("%10.0f  %12.2f  %10.1f\n", static_cast<double>(f),
                static_cast<double>(mag.Points[i]), static_cast<double>(phase.Points[i]));
  }
}

int RunSine(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(
      args, {"out", "fmin", "fmax", "resolution", "delay", "channel", "unit", "level", "notes"},
      {"stepped", "continuous", "gated", "auto-delay", "hann", "autorange"});
  const std::string out = a.Require("out");
  if (a.Flag("stepped") && a.Flag("continuous"))
    throw UsageError{"--stepped and --continuous exclude each other"};
  if (a.Flag("continuous") && a.Flag("gated"))
    throw UsageError{"a gated sweep is stepped: --gated excludes --continuous"};
  const std::optional<float> level = OutputLevelOption(a);
  auto session = StartCliHardware(global);
  TSinEngine& e = SinEngine();
  LoadSinSetup(e);
  SinDialogFields f = SinDialogInitialFields(e.edited);
  if (auto v = a.Get("fmin")) f.freq_min = *v;
  if (auto v = a.Get("fmax")) f.freq_max = *v;
  if (auto v = a.Get("resolution")) f.resolution = ResolutionItem(*v);
  if (a.Flag("stepped")) f.stepped = true;
  if (a.Flag("continuous")) f.stepped = false;
  if (a.Flag("gated")) f.gated = true;
  if (auto v = a.Get("delay")) f.delay = *v;
  if (a.Flag("auto-delay")) f.auto_delay = true;
  // The dialog rules parse the text fields; only unparsable input is reported here.
  if (ApplySinDialog(f, e).invalid_input)
    throw UsageError{"--fmin, --fmax and --delay want numbers"};
  if (auto v = a.Get("channel")) e.edited.Channel = ParseMlsChannelOption(*v);
  if (auto v = a.Get("unit")) e.edited.Unit = ParseMlsUnitOption(*v);
  if (a.Flag("hann")) e.edited.Hann = 1;
  // The test reads the settings after the dialog rules. A delay given in a mode that ends up
  // stepped but not gated is therefore reported, not rejected.
  if (a.Get("delay") && e.edited.Stepped && !e.edited.Gated)
    std::fprintf(stderr, "note: a stepped sweep without gating has no delay; --delay ignored\n");

  if (level) Board().OutputLevel = *level;
  SetOutputLevel(Board().OutputLevel);
  e.input_offset = 0;  // the acquisition removes the latency it measures
  e.autorange = a.Flag("autorange");
  const bool tty = ::isatty(STDERR_FILENO) != 0;
  // Progress is shown only when stderr is a terminal, so redirected output gets no carriage-return
  // lines.
  if (tty) e.callbacks.step_started = ShowProgress;
  {
    // The sweep object lives in its own block, so it is destroyed before the newline and the
    // callback reset.
    SinSweep sweep(e);
    sweep.RunToEnd();
  }
  if (tty) std::fprintf(stderr, "\n");
  e.callbacks = {};
  // The file opens on the range the window's automatic scale gives the sweep.
  const SinCurve shown = BuildSinCurve(e.results.Fundamental, e.running, {});
  // An empty curve leaves the scale the setup already held.
  if (!shown.empty) {
    const VerticalRange r = SinAutoScale(shown.max, e.running);
    // The running and edited settings both receive the new range.
    e.running.MagTop = e.edited.MagTop = r.top;
    e.running.MagBottom = e.edited.MagBottom = r.bottom;
  }
  SinMeasurement m = SinMeasurementOf(e, false, "", "");
  m.notes = NotesOfMeasurement(a.Get("notes", ""), VirtualLabDut());
  const auto path = SaveSinFile(out, m);
  PrintSummary(e, path.string());
  return 0;
}

const CommandRegistration reg(
    {"sine",
     "sine --out FILE [--fmin F] [--fmax F] [--resolution 3|6|12|24|48]\n"
     "      [--stepped|--continuous] [--gated] [--delay MS] [--auto-delay]\n"
     "      [--channel A|B|BAL] [--unit dBV|dBu|dBSPL|dBRel|Ohm] [--level DB] [--hann]\n"
     "      [--autorange] [--notes TEXT]\n"
     "                one sine sweep saved as .sin (.sini for Ohm)",
     RunSine});

}  // namespace
}  // namespace vorn::cli
