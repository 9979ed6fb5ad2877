// The geometric method and the least-squares refinement, against hand-worked figures and
// the analytic impedance of a driver with known parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "thiele_small/ts_compute.h"
#include "ts_test_support.h"

namespace vorn::test {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A curve whose grid passes through 50 Hz at index 500 and 60 Hz at index 540: 60 ohm at
// 50 Hz (the peak, and at the point before it, which the later index beats), above the
// -3 dB level up to 60 Hz, where it falls to 18 ohm.
TSImpedanceCurve FiguresCurve() {
  const double q = std::pow(1.2, 1.0 / 40.0);
  const float first = static_cast<float>(50.0 / std::pow(q, 500));
  const float last = static_cast<float>(first * std::pow(q, 2048));
  TSImpedanceCurve c = ImpedanceCurveFrom(OhmRecord(first, last, [](double) { return 6.0; }));
  for (int i = 0; i < 2048; ++i) {
    if (i <= 500)
      c.z[i] = i == 499 ? 60.0 : 6.0 + 54.0 * i / 500.0;
    else if (i < 540)
      c.z[i] = 40.0;
    else
      c.z[i] = 18.0;
  }
  return c;
}

TEST(TsGeometric, HandWorkedFiguresOfReSixZmaxSixtyFsFiftyF2Sixty) {
  const TSImpedanceCurve c = FiguresCurve();
  ASSERT_NEAR(c.f[500], 50.0, 1e-4);
  ASSERT_NEAR(c.f[540], 60.0, 1e-4);
  TTSParams b;
  b.Re = 6.0f;
  const TSComputation r = ComputeTsFromCurve(b, c, false, "13-12-2026 01.02.03");
  ASSERT_EQ(r.status, kTsOk);
  EXPECT_NEAR(b.Fs, 50.0, 1e-4);
  EXPECT_NEAR(b.ZMax, 60.0, 1e-5);
  EXPECT_NEAR(b.ZF1F2, std::sqrt(360.0), 1e-5);
  EXPECT_NEAR(b.F2, 60.0, 1e-4);
  EXPECT_NEAR(b.F1, 41.6667, 5e-5);
  const double bw = b.Fs / (b.F2 - b.F1);
  EXPECT_NEAR(bw, 2.7273, 5e-5);
  EXPECT_NEAR(b.Qms, 8.6244, 5e-5);
  EXPECT_NEAR(b.Qes, 0.9583, 5e-5);
  EXPECT_NEAR(b.Qts, 0.8624, 5e-5);
  // The circuit resonates at Fs with the mechanical Q: f = 1 / (2 pi sqrt(L C)),
  // Qms = RES sqrt(C / L).
  EXPECT_NEAR(b.RES, 54.0, 1e-5);
  const double cmes = b.CMES * 1e-6, lces = b.LCES * 1e-3;
  EXPECT_NEAR(1.0 / (kTwoPi * std::sqrt(lces * cmes)), 50.0, 1e-3);
  EXPECT_NEAR(b.RES * std::sqrt(cmes / lces), 8.6244, 1e-3);
  EXPECT_EQ(b.Date, "13-12-2026 01.02.03");
  // Impedance statistics: the smallest from Fs on, the mean of points 0 ... 2046.
  EXPECT_FLOAT_EQ(b.ZMin, 18.0f);
  double sum = 0;
  for (int i = 0; i < 2047; ++i) sum += c.z[i];
  EXPECT_NEAR(b.ZAvg, sum / 2047.0, 1e-4);
  // 18 ohm against Re 6 at 1 kHz and 10 kHz: sqrt(18^2 - 6^2) / (2 pi f).
  EXPECT_NEAR(b.L1kHz, std::sqrt(288.0) / (kTwoPi * 1000.0) * 1000.0, 1e-6);
  EXPECT_NEAR(b.L10kHz, std::sqrt(288.0) / (kTwoPi * 10000.0) * 1000.0, 1e-7);
}

// The impedance of a driver with a large voice-coil inductance rises above its resonance
// peak towards the top of the curve; the search range shrinks past that rise.
TEST(TsGeometric, ResonanceIsFoundBelowAnImpedanceRisingToTheCurvesEnd) {
  const SpeakerParams p{6.0, 3e-3, 50.0, 5.0, 0.5, 20.0, 0.0133};
  const TSImpedanceCurve c = SpeakerCurve(p);
  ASSERT_GT(c.z[2047], 5.0 * c.z[1000]);  // the last point is the largest of all
  TTSParams b;
  b.Re = 6.0f;
  ASSERT_EQ(ComputeTsFromCurve(b, c, false, "").status, kTsOk);
  EXPECT_NEAR(b.Fs, 50.0, 0.2);
  EXPECT_NEAR(b.ZMax, 66.0, 0.1);
}

// The driver's analytic curve: every parameter the geometric method gives, and again
// refined. The grid spacing (0.34 %) bounds how close the geometric figures can come.
TEST(TsGeometric, AnalyticDriverCurveGivesItsParametersWithAndWithoutRefinement) {
  const SpeakerParams p;  // re 6, le 0.5 mH, fs 50, qms 5, qes 0.5, vas 20 l, sd 0.0133
  const TSImpedanceCurve c = SpeakerCurve(p);
  for (bool mse : {false, true}) {
    SCOPED_TRACE(mse ? "refined" : "geometric");
    TTSParams b;
    b.Re = 6.0f;
    ASSERT_EQ(ComputeTsFromCurve(b, c, mse, "").status, kTsOk);
    EXPECT_NEAR(b.Fs, p.fs, 0.005 * p.fs);
    EXPECT_NEAR(b.Qms, p.qms, 0.02 * p.qms);
    EXPECT_NEAR(b.Qes, p.qes, 0.02 * p.qes);
    EXPECT_NEAR(b.Qts, Qts(p), 0.02 * Qts(p));
    EXPECT_NEAR(b.ZMax, p.re * (1.0 + p.qms / p.qes), 0.01 * 66.0);
    // The inductance from the reactance over Re, read at the point just below 1 kHz and
    // 10 kHz: at 1 kHz the moving mass still takes 0.6 ohm off the coil's 3.14 ohm, at
    // 10 kHz the coil's 0.5 mH is all there is.
    const double x1k = std::sqrt(std::norm(SpeakerImpedance(p, 1000.0)) - 36.0);
    EXPECT_NEAR(b.L1kHz, x1k / (kTwoPi * 1000.0) * 1000.0, 0.005);
    EXPECT_NEAR(b.L10kHz, 0.5, 0.01);
    ASSERT_TRUE(b.Fit.Valid);
    EXPECT_EQ(b.Fit.Refined, mse);
    EXPECT_LT(b.Fit.RmsPercent, mse ? 0.6 : 2.0);
    // f1 / 3 lies below the curve, which starts the range; it ends just below 3 x f2.
    EXPECT_EQ(b.Fit.FromHz, 20.0f);
    EXPECT_NEAR(b.Fit.ToHz, 3.0 * b.F2, 0.01 * 3.0 * b.F2);
    std::printf("[ figures  ] %s: Fs %.3f Qms %.4f Qes %.4f Qts %.4f fit %.4f ohm %.3f %%\n",
                mse ? "refined" : "geometric", b.Fs, b.Qms, b.Qes, b.Qts, b.Fit.RmsOhm,
                b.Fit.RmsPercent);
  }
}

TEST(TsGeometric, ResonanceThirtyHertzIsAcceptedOnACurveFromTwentyAndTwentyTwoIsNot) {
  for (const auto& [fs, status] : {std::pair{30.0, kTsOk}, std::pair{22.0, kTsResonanceOutOfRange},
                                   std::pair{4500.0, kTsResonanceOutOfRange}}) {
    SCOPED_TRACE(fs);
    SpeakerParams p;
    p.fs = fs;
    TTSParams b;
    b.Re = 6.0f;
    const TSComputation r = ComputeTsFromCurve(b, SpeakerCurve(p), false, "");
    EXPECT_EQ(r.status, status);
    // Found and written before the range check (the coil's inductance pulls the highest
    // one down a little).
    EXPECT_NEAR(b.Fs, fs, 0.03 * fs);
  }
}

// Each status stops the computation where it arises: what comes after keeps its value.
TEST(TsGeometric, EachStatusStopsAtItsStepAndLeavesLaterFieldsAlone) {
  auto sentinel = [] {
    TTSParams b;
    for (const TsField& f : TsBlockFields()) b.*f.member = -7.0f;
    b.Date = "kept";
    return b;
  };
  const TSImpedanceCurve speaker = SpeakerCurve(SpeakerParams{});

  {  // 1: no Re (zero, or a negative one the dialog stored)
    for (float re : {0.0f, -6.0f}) {
      TTSParams b = sentinel();
      b.Re = re;
      EXPECT_EQ(ComputeTsFromCurve(b, speaker, true, "d").status, kTsNoRe);
      EXPECT_EQ(b.Fs, -7.0f);
    }
  }
  {  // 2: a curve rising all the way has no interior maximum
    TSImpedanceCurve c = speaker;
    for (int i = 0; i < 2048; ++i) c.z[i] = 1.0 + i;
    TTSParams b = sentinel();
    b.Re = 1.0f;
    EXPECT_EQ(ComputeTsFromCurve(b, c, false, "d").status, kTsNoPeak);
    EXPECT_EQ(b.Fs, -7.0f);
  }
  {  // 3: Fs and ZMax written, nothing after
    SpeakerParams p;
    p.fs = 22.0;
    TTSParams b = sentinel();
    b.Re = 6.0f;
    EXPECT_EQ(ComputeTsFromCurve(b, SpeakerCurve(p), false, "d").status, kTsResonanceOutOfRange);
    EXPECT_NE(b.ZMax, -7.0f);
    EXPECT_EQ(b.ZF1F2, -7.0f);
    EXPECT_EQ(b.Qms, -7.0f);
  }
  {  // 4: a peak above 3000 ohm (the driver's curve a hundred times higher)
    TSImpedanceCurve c = speaker;
    for (double& z : c.z) z *= 100.0;
    TTSParams b = sentinel();
    b.Re = 6.0f;
    EXPECT_EQ(ComputeTsFromCurve(b, c, false, "d").status, kTsNoUpperPoint);
    EXPECT_GT(b.ZMax, 3000.0f);
    EXPECT_NE(b.F2, -7.0f);
    EXPECT_EQ(b.F1, -7.0f);
  }
  {  // 5: a curve without frequencies
    TSImpedanceCurve c = speaker;
    c.f.fill(0.0);
    TTSParams b = sentinel();
    b.Re = 6.0f;
    EXPECT_EQ(ComputeTsFromCurve(b, c, false, "d").status, kTsF2Zero);
    EXPECT_EQ(b.F2, 0.0f);
    EXPECT_EQ(b.F1, -7.0f);
  }
  {  // 6: the resonance and the point where the curve falls share one frequency
    TSImpedanceCurve c = speaker;
    for (int i = 0; i < 2048; ++i) c.f[i] = i < 100 ? 10.0 : 100.0;
    for (int i = 0; i < 2048; ++i) c.z[i] = i == 200 ? 60.0 : 6.0;
    TTSParams b = sentinel();
    b.Re = 6.0f;
    EXPECT_EQ(ComputeTsFromCurve(b, c, false, "d").status, kTsF1EqualsF2);
    EXPECT_EQ(b.F1, 100.0f);
    EXPECT_EQ(b.Qms, -7.0f);
    EXPECT_EQ(b.Date, "kept");
  }
  for (int s = 0; s <= 6; ++s) EXPECT_EQ(TsStatusText(s).empty(), s == 0) << s;
}

// A circuit the grid holds exactly (1.06, 0.96 and 1.10 times the starting values) is
// found exactly; the first of equal errors wins, and the search stays on its grid.
TEST(TsRefinement, FindsACircuitOnItsGridExactly) {
  SpeakerParams p;
  p.le = 0.0;
  const SpeakerTruth t = Truth(p);
  const TSImpedanceCurve c = SpeakerCurve(p);
  const TSCircuit from{t.circuit.res / 1.06, t.circuit.cmes / 0.96, t.circuit.lces / 1.10};
  const TSCircuit k = RefineCircuit(c, p.re, 0.0, 300, 1200, from);
  EXPECT_NEAR(k.res / t.circuit.res, 1.0, 1e-9);
  EXPECT_NEAR(k.cmes / t.circuit.cmes, 1.0, 1e-9);
  EXPECT_NEAR(k.lces / t.circuit.lces, 1.0, 1e-9);
  // Equal errors (an empty range makes every error 0): the first trial, 0.92 each, wins.
  const TSCircuit first = RefineCircuit(c, p.re, 0.0, 301, 300, from);
  EXPECT_NEAR(first.res / from.res, 0.92, 1e-12);
  EXPECT_NEAR(first.cmes / from.cmes, 0.92, 1e-12);
  EXPECT_NEAR(first.lces / from.lces, 0.92, 1e-12);
  // No trial under the starting ceiling of 1e12: the starting values stay.
  TSImpedanceCurve far = c;
  far.z.fill(1e9);
  const TSCircuit kept = RefineCircuit(far, p.re, 0.0, 300, 300, from);
  EXPECT_EQ(kept.res, from.res);
  EXPECT_EQ(kept.lces, from.lces);
}

TEST(TsRefinement, RefinedBlockIsRewrittenFromTheFittedCircuit) {
  const SpeakerParams p;
  TTSParams b;
  b.Re = 6.0f;
  const TSComputation r = ComputeTsFromCurve(b, SpeakerCurve(p), true, "");
  ASSERT_EQ(r.status, kTsOk);
  const TSCircuit& k = r.circuit;
  EXPECT_NEAR(b.Fs, 1.0 / (kTwoPi * std::sqrt(k.lces * k.cmes)), 1e-4);
  EXPECT_NEAR(b.ZMax, k.res + 6.0, 1e-4);
  EXPECT_NEAR(b.Qms, std::sqrt(k.cmes / k.lces) * k.res, 1e-5);
  EXPECT_NEAR(b.Qes, 6.0 * std::sqrt(k.cmes / k.lces), 1e-5);
  EXPECT_NEAR(b.Qts, 1.0 / (1.0 / b.Qms + 1.0 / b.Qes), 1e-6);
  EXPECT_NEAR(b.RES, k.res, 1e-4);
  EXPECT_NEAR(b.CMES, k.cmes * 1e6, 1e-3 * b.CMES);
  EXPECT_NEAR(b.LCES, k.lces * 1e3, 1e-3 * b.LCES);
  // The model, evaluated over the whole curve (points 0 ... 2046), follows the driver over
  // the fit range.
  ASSERT_EQ(r.model.size(), 2047u);
  const TSImpedanceCurve c = SpeakerCurve(p);
  for (int i = r.fit_start; i <= r.fit_end; i += 17)
    EXPECT_NEAR(r.model[i], c.z[i], 0.02 * c.z[i]) << c.f[i];
  // The inductance in series is read at 20 x Fs, just below 1 kHz: L 1kHz nearly.
  EXPECT_NEAR(r.le * 1000.0, b.L1kHz, 0.01 * b.L1kHz);
}

// The fit figures: a curve 0.5 ohm above the exact circuit differs by 0.5 ohm RMS.
TEST(TsFitQuality, RmsDifferenceInOhmAndPercentOfTheMeanOverTheRange) {
  SpeakerParams p;
  const SpeakerTruth t = Truth(p);
  TSImpedanceCurve c = SpeakerCurve(p);
  for (double& z : c.z) z += 0.5;
  const TSFitQuality q = MeasureFit(c, p.re, p.le, 400, 900, t.circuit, true);
  ASSERT_TRUE(q.Valid);
  EXPECT_TRUE(q.Refined);
  EXPECT_NEAR(q.RmsOhm, 0.5, 1e-4);
  double mean = 0;
  for (int i = 400; i <= 900; ++i) mean += c.z[i];
  mean /= 501;
  EXPECT_NEAR(q.RmsPercent, 50.0 / mean, 1e-3);
  EXPECT_FLOAT_EQ(q.FromHz, static_cast<float>(c.f[400]));
  EXPECT_FLOAT_EQ(q.ToHz, static_cast<float>(c.f[900]));
  EXPECT_FALSE(MeasureFit(c, p.re, p.le, 900, 400, t.circuit, false).Valid);
}

TEST(TsDate, DateTextUsesDashesInTheDateAndPointsInTheTime) {
  const std::string d = TsDateText();
  ASSERT_EQ(d.size(), 19u) << d;
  EXPECT_EQ(d[2], '-');
  EXPECT_EQ(d[5], '-');
  EXPECT_EQ(d[10], ' ');
  EXPECT_EQ(d[13], '.');
  EXPECT_EQ(d[16], '.');
}

}  // namespace
}  // namespace vorn::test
