// Ground truth in the virtual lab: waterfalls of MLS measurements of devices whose decay is
// known analytically, noise off.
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
#include "test_support.h"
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

TMlsArrays Measure(const std::string& dut, const TMlsSettings& s) {
  const int range = Board().InputRange;
  TMlsArrays a;
  {
    HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0});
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

}  // namespace
}  // namespace vorn
