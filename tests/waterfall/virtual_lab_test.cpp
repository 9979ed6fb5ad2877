// Ground truth in the virtual lab: waterfalls of MLS and log-sweep measurements of devices
// whose decay is known analytically, noise off.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "hardware/backend.h"
#include "hardware/board.h"
#include "mls/mls_engine.h"
#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"
#include "sweep/sweep_engine.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"
#include "test_support.h"
#include "waterfall/file_set.h"
#include "waterfall/waterfall_compute.h"

namespace vorn {
namespace {

TMlsSettings Settings() {
  TMlsSettings s;
  s.Size = 16384;
  s.Rate = 48000;
  s.WindowStart = 0;
  s.WindowStop = 16383;
  s.Window = kWinRectangular;
  return s;
}

TMlsArrays Measure(const std::string& dut, const TMlsSettings& s, bool ideal_board = false) {
  const int range = Board().InputRange;
  TMlsArrays a;
  {
    HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0, .ideal_board = ideal_board});
    TMlsEngine e;
    e.autorange = true;
    e.Measure(s);
    EXPECT_FALSE(e.overload) << dut;
    a = e.arrays;
  }
  Board().InputRange = range;
  return a;
}

// A curve read at frequency f, linear between grid points.
float At(const TCurveRecord& r, double f) {
  const double x = 2048.0 * std::log(f / r.FirstX) / std::log(double(r.LastX) / r.FirstX);
  const int i = std::clamp(static_cast<int>(x), 0, 2046);
  const double t = x - i;
  return static_cast<float>(r.Points[i] * (1 - t) + r.Points[i + 1] * t);
}

class WaterfallLab : public ::testing::Test {
 protected:
  test::TempDataRoot root;
};

TEST_F(WaterfallLab, ResonanceDecaysAtItsAnalyticRate) {
  const TMlsSettings s = Settings();
  const TMlsArrays a = Measure("highpass2:fc=1000,q=10", s);
  const WaterfallSource src = WaterfallSourceOf(s, a);
  TWtfSettings e;
  e.Spectra = 30;
  const double shift = 0.5;  // ms per slice, below the automatic 11.4 ms
  const WaterfallResult r = ComputeWaterfall(e, shift, src);
  ASSERT_DOUBLE_EQ(r.working.ZStep, 0.5f);

  // The envelope of a two-pole resonance falls as exp(-pi f t / Q).
  const double want =
      20.0 * std::log10(std::numbers::e) * std::numbers::pi * 1000.0 / 10.0 / 1000.0;  // dB per ms
  EXPECT_NEAR(want, 2.73, 0.005);
  // Slices from the earliest (index M) on, while within 20 dB of the first.
  std::vector<double> t, level;
  const float first = At(r.curves[30], 1000.0);
  for (int n = 30; n >= 0; --n) {
    const float v = At(r.curves[n], 1000.0);
    if (first - v > 20.0f) break;
    t.push_back((30 - n) * shift);
    level.push_back(v);
  }
  ASSERT_GE(t.size(), 10u);
  const double tm = std::accumulate(t.begin(), t.end(), 0.0) / t.size();
  const double lm = std::accumulate(level.begin(), level.end(), 0.0) / level.size();
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    sxy += (t[i] - tm) * (level[i] - lm);
    sxx += (t[i] - tm) * (t[i] - tm);
  }
  const double slope = -sxy / sxx;
  EXPECT_NEAR(slope, want, 0.1 * want) << "fitted over " << t.size() << " slices";
  RecordProperty("decay_db_per_ms", std::to_string(slope));
  // Every step between slices whose ramp lies wholly inside the impulse (s >= R, from the
  // third slice on at 24 samples a step) stays near the rate as well.
  for (std::size_t i = 4; i < level.size(); ++i)
    EXPECT_NEAR((level[i - 1] - level[i]) / shift, want, 0.15 * want) << "step " << i;
}

TEST_F(WaterfallLab, FirstSliceIsTheMlsMagnitudeOnTheSameGate) {
  const TMlsSettings s = Settings();
  TMlsArrays a = Measure("highpass2:fc=1000,q=10", s);
  // A CSD slice holds the samples from its start up to the one before the stop marker; the
  // MLS window gates from its start marker up to and including its stop marker. The same
  // samples: the MLS gate ends one sample before the waterfall's stop marker.
  TMlsSettings gate = s;
  gate.WindowStop = s.WindowStop - 1;
  GateAndWindow(a, gate);
  ForwardSpectrum(a);
  const WaterfallSource src = WaterfallSourceOf(s, a);
  TWtfSettings w;
  w.Rate = s.Rate;
  w.ZStep = 1.0f;
  std::vector<float> re(s.Size), im(s.Size);
  WaterfallSlice(w.Spectra, w, src, re, im);
  const TCurveRecord slice = SliceCurve(re, im, src);
  const TCurveRecord mls = MagnitudeCurve(a.spectrum_re, a.spectrum_im, ViewContextFor(gate)).curve;
  int checked = 0;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double f = GridFrequency(slice.FirstX, slice.LastX, i);
    if (f < 20.0 || f > 20000.0) continue;
    ASSERT_NEAR(slice.Points[i], mls.Points[i], 0.1) << f << " Hz";
    ++checked;
  }
  EXPECT_GT(checked, 1900);
  // And the resonance is where it belongs: 20 log10(Q) = 20 dB above the passband.
  EXPECT_NEAR(At(slice, 1000.0) - At(slice, 15000.0), 20.0, 0.5);
}

TEST_F(WaterfallLab, WireDecaysToTheFloorWithinOneSlice) {
  const TMlsSettings s = Settings();
  const TMlsArrays a = Measure("wire", s);
  const WaterfallSource src = WaterfallSourceOf(s, a);
  TWtfSettings e;  // defaults: 30 spectra, 11.4 ms apart
  const WaterfallResult r = ComputeWaterfall(e, 0.0, src);
  // Over 1 ... 20 kHz: the wire is flat at the top, one slice later it is 60 dB down, and
  // no later slice rises above that floor (what remains is the measurement's own floor,
  // the sequence's constant offset spread over the impulse).
  auto band = [&](int n, bool largest) {
    float v = largest ? -1e30f : 1e30f;
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(r.curves[n].FirstX, r.curves[n].LastX, i);
      if (f < 1000.0 || f > 20000.0) continue;
      v = largest ? std::max(v, r.curves[n].Points[i]) : std::min(v, r.curves[n].Points[i]);
    }
    return v;
  };
  EXPECT_GT(band(30, false), -0.5f);
  const float floor = band(29, true);
  EXPECT_LT(floor, band(30, false) - 60.0f);
  for (int n = 28; n >= 0; --n) EXPECT_LT(band(n, true), floor + 6.0f) << "slice " << n;
}

// The log-sweep file of `dut` measured by a short sweep on a board with its nominal gains:
// N = 16384 at 48 kHz, 5 Hz ... 24 kHz in half a second.
SweepDocument SweepOf(const std::string& dut) {
  TSweepSettings s;
  s.StartFreq = 5.0f;
  s.StopFreq = 24000.0f;
  s.Seconds = 0.5f;
  s.TailSeconds = 0.35f;
  s.Size = 16384;
  const int range = Board().InputRange;
  TSweepEngine e;
  {
    HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0, .ideal_board = true});
    e.autorange = true;
    MeasureSweep(e, s);
    EXPECT_FALSE(e.result.overload) << dut;
  }
  Board().InputRange = range;
  SweepDocument d;
  d.settings = s;
  d.view = SweepViewSettings(s);
  d.result = e.result;
  return d;
}

// The same resonance measured by MLS and by sweep, on the same gate, gives the same
// cumulative spectral decay: every slice within 0.05 dB from 100 Hz to 15 kHz while it lies
// within 40 dB of the top, and the sweep's slices fall at the analytic rate.
TEST_F(WaterfallLab, SweepGivesTheMlsWaterfallOfTheSameResonance) {
  const std::string dut = "highpass2:fc=1000,q=10";
  TMlsSettings ms = DefaultMlsSettings();
  SetMlsSize(ms, 16384);
  ms.Window = kWinRectangular;
  ms.WindowStart = 0;
  ms.WindowStop = 16383;
  const TMlsArrays mls_arrays = Measure(dut, ms, true);
  const MlsDocument sweep = SweepLinearDocument(SweepOf(dut));
  const WaterfallSource by_mls = WaterfallSourceOf(ms, mls_arrays);
  const WaterfallSource by_sweep = WaterfallSourceOf(sweep.settings, sweep.arrays);
  ASSERT_EQ(by_sweep.impulse.size(), by_mls.impulse.size());
  ASSERT_EQ(by_sweep.start, by_mls.start);
  ASSERT_EQ(by_sweep.stop, by_mls.stop);
  ASSERT_NEAR(by_sweep.grid_start, by_mls.grid_start, 1e-3);
  ASSERT_NEAR(by_sweep.grid_stop, by_mls.grid_stop, 1e-2);

  TWtfSettings e;
  e.Spectra = 30;
  TWtfSettings e2 = e;
  const WaterfallResult a = ComputeWaterfall(e, 0.5, by_mls);
  const WaterfallResult b = ComputeWaterfall(e2, 0.5, by_sweep);
  ASSERT_EQ(b.working.ZStep, a.working.ZStep);
  double worst = 0.0;
  int compared = 0;
  for (int n = 0; n <= 30; ++n)
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(a.curves[n].FirstX, a.curves[n].LastX, i);
      if (f < 100.0 || f > 15000.0 || a.curves[n].Points[i] < -40.0f) continue;
      worst = std::max<double>(worst, std::abs(a.curves[n].Points[i] - b.curves[n].Points[i]));
      ++compared;
    }
  EXPECT_LT(worst, 0.05);
  EXPECT_GT(compared, 10000);
  RecordProperty("sweep_against_mls_worst_db", std::to_string(worst));
  std::printf("sweep against MLS waterfall: worst %.4f dB over %d points\n", worst, compared);

  // 2.73 dB per ms at 1 kHz from the slice whose ramp lies wholly inside the impulse on.
  const double rate = (At(b.curves[26], 1000.0) - At(b.curves[6], 1000.0)) / (20 * 0.5);
  EXPECT_NEAR(rate, 2.73, 0.1 * 2.73);
}

// A log-sweep file in a file set gives the magnitude of its linear response, as the
// sweep's views draw it.
TEST_F(WaterfallLab, SweepFileOfASetGivesItsLinearMagnitude) {
  const SweepDocument d = SweepOf("lowpass1:fc=1000");
  const std::filesystem::path file = root.path() / "lp ms 100.lsw";
  SaveSweepFile(file, d);
  const std::optional<TCurveRecord> c = LoadSetCurve(file);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->Points, SweepLinearDocument(d).curve.Points);
  // -3 dB at the corner, -20 dB a decade above it, against the passband.
  EXPECT_NEAR(At(*c, 1000.0) - At(*c, 50.0), -3.01, 0.1);
  EXPECT_NEAR(At(*c, 10000.0) - At(*c, 50.0), -20.04, 0.2);
  // A damaged one gives nothing.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 4);
  EXPECT_FALSE(LoadSetCurve(file).has_value());
}

}  // namespace
}  // namespace vorn
