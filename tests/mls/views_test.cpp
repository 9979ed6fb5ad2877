#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/fft.h"
#include "graph/model/scale_actions.h"
#include "mls/mls_views.h"

namespace vorn {
namespace {

struct Spectrum {
  std::vector<float> re, im;
};

// Transform of a short real response at size n.
Spectrum Of(int n, const std::vector<std::pair<int, float>>& taps) {
  Spectrum s{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
  for (auto [k, v] : taps) s.re[k] = v;
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, s.re.data(), s.im.data(), t.Sin.data(), t.Cos.data());
  return s;
}

MlsViewContext Ctx(int n) {
  MlsViewContext c;
  c.N = n;
  return c;
}

TEST(Views, SmoothingHalfWidths) {
  EXPECT_EQ(SmoothingHalfWidth(3, 20.0f, 22339.2f), 33);
  EXPECT_EQ(SmoothingHalfWidth(0, 20.0f, 22339.2f), 0);
  TCurveRecord r;
  r.FirstX = 20.0f;
  r.LastX = 22339.2f;
  for (int i = 0; i < 2048; ++i) r.Points[i] = (i % 2) ? 1.0f : 0.0f;
  const TCurveRecord before = r;
  OctaveSmooth(r, 0);
  EXPECT_EQ(r, before);
  OctaveSmooth(r, 3);
  // 67 points in the middle: 33 or 34 ones.
  EXPECT_NEAR(r.Points[1000], 0.5f, 0.01f);
  // At the end only 34 points remain in the window.
  EXPECT_NEAR(r.Points[2047], 17.0f / 34.0f, 1e-6f);
}

TEST(Views, GroupDelayHalfWidthsNarrowAtTheEnds) {
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(GroupDelayHalfWidth(i), i);
  EXPECT_EQ(GroupDelayHalfWidth(10), 10);
  EXPECT_EQ(GroupDelayHalfWidth(2037), 10);
  for (int i = 2038; i <= 2046; ++i) EXPECT_EQ(GroupDelayHalfWidth(i), 2047 - i);
}

TEST(Views, FlatSpectrumGivesAFlatMagnitudeInEveryUnit) {
  const Spectrum s = Of(16384, {{0, 0.1f}});
  MlsViewContext c = Ctx(16384);
  MlsCurve m = MagnitudeCurve(s.re, s.im, c);
  for (int i : {0, 500, 1200, 2047}) EXPECT_NEAR(m.curve.Points[i], -20.0f, 1e-3f) << i;
  EXPECT_EQ(m.curve.UnitCode, kMlsDbv);
  EXPECT_EQ(m.curve.Shown, 1);
  c.unit = kMlsDbu;
  EXPECT_NEAR(MagnitudeCurve(s.re, s.im, c).curve.Points[100], -20.0f + 2.214f, 1e-3f);
  c.unit = kMlsOhm;  // linear, no offset
  EXPECT_NEAR(MagnitudeCurve(s.re, s.im, c).curve.Points[1500], 0.1f, 1e-5f);
}

TEST(Views, DelayedPulseHasLinearPhaseAndConstantGroupDelay) {
  const int n = 16384;
  const int d = 48;  // 1 ms at 48 kHz
  const Spectrum s = Of(n, {{d, 1.0f}});
  const MlsViewContext c = Ctx(n);
  const MlsCurve wrapped = PhaseCurve(s.re, s.im, c, true);
  for (float v : wrapped.curve.Points) ASSERT_TRUE(v >= -180.0f && v <= 180.0f) << v;
  const MlsCurve open = PhaseCurve(s.re, s.im, c, false);
  const double f = GridFrequency(c.f1, c.f2, 1000);
  EXPECT_NEAR(open.curve.Points[1000], -360.0 * f * 0.001, 2.0);
  const MlsCurve gd = GroupDelayCurve(open.curve);
  EXPECT_EQ(gd.curve.UnitCode, kUnitMs);
  for (int i : {300, 1000, 1900, 2046}) EXPECT_NEAR(gd.curve.Points[i], 1.0f, 0.01f) << i;
}

TEST(Views, MinimumPhaseOfAMinimumPhaseResponseKeepsItsPhase) {
  const int n = 16384;
  // 1 + 0.5 z^-1 has its zero inside the unit circle.
  Spectrum s = Of(n, {{0, 1.0f}, {1, 0.5f}});
  const MlsViewContext c = Ctx(n);
  const MlsCurve normal = PhaseCurve(s.re, s.im, c, false);
  const MlsCurve minimum = PhaseByMode(s.re, s.im, c, kPhaseMinimum, false);
  for (int i : {200, 1000, 1800}) EXPECT_NEAR(minimum.curve.Points[i], normal.curve.Points[i], 1.0);
  // A pure delay has no minimum-phase part: its excess phase is all of it.
  Spectrum delayed = Of(n, {{10, 1.0f}});
  const MlsCurve excess = PhaseByMode(delayed.re, delayed.im, c, kPhaseExcess, false);
  const MlsCurve plain = PhaseCurve(delayed.re, delayed.im, c, false);
  EXPECT_NEAR(excess.curve.Points[1500], plain.curve.Points[1500], 1.0);
}

TEST(Views, SchroederStartsAtZeroAndFalls) {
  std::vector<float> h(4096), d(4096);
  for (int k = 0; k < 4096; ++k) h[k] = std::exp(-k / 300.0f) * std::sin(0.3f * k);
  SchroederDecay(h, d);
  EXPECT_EQ(d[0], 0.0f);
  for (int k = 1; k < 4096; ++k) ASSERT_LE(d[k], d[k - 1]) << k;
  // The energy left after k samples, sum over i >= k of r^i (1 - cos(0.6 i)) / 2 with
  // r = e^(-2/300), is two geometric series in closed form.
  auto tail = [](int k) {
    const int n = 4096;
    const double r = std::exp(-2.0 / 300.0);
    const std::complex<double> q = r * std::polar(1.0, 0.6);
    const double plain = (std::pow(r, k) - std::pow(r, n)) / (1 - r);
    const std::complex<double> turning = (std::pow(q, k) - std::pow(q, n)) / (1.0 - q);
    return 0.5 * (plain - turning.real());
  };
  for (int k : {300, 1500, 3000})
    EXPECT_NEAR(d[k], 10 * std::log10(tail(k) / tail(0)), 0.01) << k;  // -86.9 dB at 3000
}

TEST(Views, StepAndEtc) {
  std::vector<float> h(4096, 0.0f), out(4096), im(4096, 0.0f);
  h[10] = 0.5f;
  h[11] = 0.25f;
  EXPECT_FLOAT_EQ(StepResponse(h, out), 0.75f);
  EXPECT_EQ(out[9], 0.0f);
  EXPECT_EQ(out[4095], 0.75f);
  EnergyTimeCurve(h, im, out);
  int peak = 0;
  for (int k = 0; k < 4096; ++k)
    if (out[k] > out[peak]) peak = k;
  EXPECT_EQ(out[peak], 0.0f);
  EXPECT_NEAR(peak, 11, 2);
  EXPECT_LT(out[2000], -40.0f);
}

TEST(Views, AutoScales) {
  // Span 50 dB: the top is a multiple of 10 above -1000, one step over the maximum.
  VerticalRange m = MagnitudeAutoScale(-3.0f, 10.0f, -40.0f, false);
  EXPECT_FLOAT_EQ(m.top, 10.0f);
  EXPECT_FLOAT_EQ(m.bottom, -40.0f);
  m = MagnitudeAutoScale(0.0f, 10.0f, -40.0f, false);
  EXPECT_FLOAT_EQ(m.top, 10.0f);
  EXPECT_FLOAT_EQ(MagnitudeAutoScale(234.0f, 0, 0, true).top, 300.0f);
  EXPECT_FLOAT_EQ(PhaseAutoScale(200.0f, -10.0f, false).top, 360.0f);
  EXPECT_FLOAT_EQ(PhaseAutoScale(200.0f, -10.0f, false).bottom, -180.0f);
  EXPECT_FLOAT_EQ(GroupDelayAutoScale(1.5f, -0.2f).top, 2.0f);
  EXPECT_FLOAT_EQ(GroupDelayAutoScale(1.5f, -0.2f).bottom, -1.0f);
  EXPECT_FLOAT_EQ(TimeAutoScale(0.0f).top, 1.0f);
  EXPECT_FLOAT_EQ(TimeAutoScale(234.0f).bottom, -300.0f);
  EXPECT_EQ(FrequencyYLabel(kMlsDbspl, false), "dBSPL");
  EXPECT_EQ(FrequencyYLabel(kMlsDbspl, true), "dB");
  EXPECT_EQ(TimeYLabel(kMlsOhm), "Ohm");
  EXPECT_EQ(TimeYLabel(kMlsDbu), "V");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(FrequencyView, DisplaysScalesAndLabels) {
  TMlsArrays a;
  a.Resize(16384);
  a.spectrum_re.assign(16384, 0.0f);
  // A pulse at sample 48: flat magnitude -6 dB, 1 ms of delay.
  a.impulse_re.assign(16384, 0.0f);
  a.impulse_re[48] = 0.5f;
  a.spectrum_re = a.impulse_re;
  a.spectrum_im.assign(16384, 0.0f);
  const Twiddles& t = TwiddlesFor(16384);
  FFT(16384, a.spectrum_re.data(), a.spectrum_im.data(), t.Sin.data(), t.Cos.data());
  TMlsSettings s;
  s.Smoothing = 3;
  MlsFrequencyView v = RefreshFrequencyView(a, s, kDisplayMagnitude, true);
  EXPECT_EQ(v.y_label, "dBV");
  EXPECT_NEAR(v.curve.curve.Points[1000], -6.0206f, 1e-3f);
  EXPECT_FLOAT_EQ(v.scale.top, 10.0f);
  EXPECT_FLOAT_EQ(v.scale.bottom, -40.0f);
  v = RefreshFrequencyView(a, s, kDisplayPhase, false);
  EXPECT_EQ(v.y_label, "Deg");
  EXPECT_FLOAT_EQ(v.scale.top, 180.0f);
  v = RefreshFrequencyView(a, s, kDisplayGroupDelay, true);
  EXPECT_EQ(v.y_label, "ms");
  EXPECT_NEAR(v.curve.curve.Points[1200], 1.0f, 0.01f);
  EXPECT_FLOAT_EQ(v.scale.top, 2.0f);
  EXPECT_FLOAT_EQ(v.scale.bottom, -1.0f);
  // Phase and delay belong to the right scale; wrapped phase spans the full circle even
  // when other limits were stored; the delay takes no microphone correction.
  s.PhaseTop = 90.0f;
  s.PhaseBottom = -90.0f;
  s.Unit = kMlsDbspl;
  const std::vector<MicRecord> mic = {{100.0f, 1.0f, 0.0f}, {10000.0f, 1.0f, 20.0f}};
  for (bool autoscale : {false, true}) {
    v = RefreshFrequencyView(a, s, kDisplayPhase, autoscale, false, mic);
    EXPECT_EQ(v.curve.curve.Axis, 1);
    EXPECT_TRUE(v.OnRightScale());
    EXPECT_FLOAT_EQ(v.scale.top, 180.0f);
    EXPECT_FLOAT_EQ(v.scale.bottom, -180.0f);
  }
  const MlsFrequencyView corrected =
      RefreshFrequencyView(a, s, kDisplayGroupDelay, false, false, mic);
  const MlsFrequencyView plain = RefreshFrequencyView(a, s, kDisplayGroupDelay, false);
  EXPECT_EQ(corrected.curve.curve.Axis, 1);
  EXPECT_EQ(corrected.curve.curve.Points, plain.curve.curve.Points);
  EXPECT_FALSE(RefreshFrequencyView(a, s, kDisplayMagnitude, false, false, mic).OnRightScale());
  s.Unit = kMlsDbv;

  // Settings with an impossible span still give a finite curve.
  s.StartFreq = 0.0f;
  s.StopFreq = -5.0f;
  v = RefreshFrequencyView(a, s, kDisplayMagnitude, false);
  for (float p : v.curve.curve.Points) ASSERT_TRUE(std::isfinite(p));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The window's rule for the dB time views, step by step from 0..-50 dB.
TEST(Views, DecayScaleActions) {
  const struct {
    int action;
    VerticalRange before, after;
  } cases[] = {
      {kMoveCurveUp, {0, -50}, {-10, -60}},       // a fifth of the span
      {kMoveCurveDown, {-10, -60}, {0, -50}},     // raised while below 0 dB
      {kMoveCurveDown, {0, -50}, {0, -50}},       // not from 0 dB
      {kMoveCurveDown, {5, -45}, {5, -45}},       // nor from above it
      {kMoveCurveUp, {0, -25}, {-5, -30}},        // 5 for a span of 25
      {kMoveCurveUp, {0, -7}, {-1, -8}},          // 1.4 rounds to 1
      {kExpandScale, {0, -50}, {0, -25}},         // span table, top kept
      {kCompressScale, {-10, -60}, {-10, -110}},  // 50 -> 100
      {kExpandScale, {0, -5}, {0, -5}},           // the table's smallest span
      {7, {0, -50}, {0, -50}},                    // no such action
  };
  for (const auto& c : cases) {
    const VerticalRange r = DecayScaleAction(c.before, c.action);
    EXPECT_FLOAT_EQ(r.top, c.after.top) << c.action << " " << c.before.top;
    EXPECT_FLOAT_EQ(r.bottom, c.after.bottom) << c.action << " " << c.before.top;
  }
}

TEST(Views, UnitOffsetsAndMicrophoneCorrection) {
  const Spectrum s = Of(16384, {{0, 1.0f}});  // 0 dB, phase 0
  MlsViewContext c = Ctx(16384);
  c.unit = kMlsDbrel;
  c.dbrel_ref = 6.0f;
  EXPECT_NEAR(MagnitudeCurve(s.re, s.im, c).curve.Points[700], -6.0f, 1e-3f);
  c.processed_relative = true;  // a relative result takes no unit offset
  EXPECT_NEAR(MagnitudeCurve(s.re, s.im, c).curve.Points[700], 0.0f, 1e-3f);

  // A microphone that reads 1 dB high below 1 kHz rising to 3 dB at 10 kHz (linear in log
  // frequency), with 10 degrees of phase lead at 10 kHz.
  const std::vector<MicRecord> mic = {
      {100.0f, 1.0f, 0.0f}, {1000.0f, 1.0f, 0.0f}, {10000.0f, 3.0f, 10.0f}};
  c = Ctx(16384);
  c.unit = kMlsDbspl;
  c.mic = mic;
  const MlsCurve m = MagnitudeCurve(s.re, s.im, c);
  const MlsCurve p = PhaseCurve(s.re, s.im, c, true);
  auto index_of = [&](double f) {
    return static_cast<int>(std::lround(2048.0 * std::log(f / c.f1) / std::log(c.f2 / c.f1)));
  };
  const int i500 = index_of(500), i3k = index_of(std::sqrt(1000.0 * 10000.0));
  EXPECT_NEAR(m.curve.Points[i500], 94.0f - 1.0f, 0.01f);
  EXPECT_NEAR(m.curve.Points[i3k], 94.0f - 2.0f, 0.02f);
  EXPECT_NEAR(p.curve.Points[i3k], -5.0f, 0.05f);
  EXPECT_NEAR(p.curve.Points[i500], 0.0f, 0.01f);
}

}  // namespace
}  // namespace vorn
