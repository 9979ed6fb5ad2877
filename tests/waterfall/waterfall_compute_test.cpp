// The slices, curves and normalisation against analytic cases: impulses of single samples
// whose spectra are flat at the weight the slice gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/measurement_date.h"
#include "mls/mls_views.h"
#include "waterfall/waterfall_compute.h"

namespace vorn {
namespace {

constexpr int kN = 4096;

// |X| at bin 1 and bin N/4 of a slice: for a single sample both are its weight.
struct Flat {
  float low, mid;
};
Flat SliceOfPulse(int at, int n, const TWtfSettings& w, int start, int stop) {
  std::vector<float> h(kN, 0.0f), re(kN), im(kN);
  h[at] = 1.0f;
  WaterfallSource src;
  src.impulse = h;
  src.start = start;
  src.stop = stop;
  WaterfallSlice(n, w, src, re, im);
  return {std::hypot(re[1], im[1]), std::hypot(re[kN / 4], im[kN / 4])};
}

double Ramp(double phase, int r) {
  return 0.5 * (1.0 - std::cos(std::numbers::pi * phase / r));
}

TEST(WaterfallCompute, DefaultsGiveTheDocumentedShiftStepAndRise) {
  const TWtfSettings w;
  EXPECT_EQ(RiseLength(w.Rise), 50);
  const double shift = AutoShift(0, 16383, 48000, w.Spectra);
  EXPECT_NEAR(shift, 11.377, 0.0005);
  EXPECT_NEAR(SamplesPerStep(48000, shift), 546.1, 0.005);
  EXPECT_EQ(SliceOffset(30, 30, 546.1), 0);
  EXPECT_EQ(SliceOffset(29, 30, 546.1), 546);
  EXPECT_EQ(SliceOffset(0, 30, 546.1), 16383);
  // A requested shift counts only when positive and below the automatic one.
  EXPECT_DOUBLE_EQ(ChosenShift(shift, 0.0), shift);
  EXPECT_DOUBLE_EQ(ChosenShift(shift, 2.0), 2.0);
  EXPECT_DOUBLE_EQ(ChosenShift(shift, 20.0), shift);
  EXPECT_DOUBLE_EQ(ChosenShift(shift, -1.0), shift);
  // R does not depend on the rate; ties go to the even integer.
  EXPECT_EQ(RiseLength(0.0f), 0);
  EXPECT_EQ(RiseLength(1.0f), 87);
  EXPECT_EQ(RiseLength(-3.0f), 0);
}

TEST(WaterfallCompute, CsdRampReachesOneAtTheNominalStart) {
  TWtfSettings w;  // R = 50
  w.Spectra = 4;
  w.ZStep = 1.0f;  // d = 48 samples
  const int start = 200, stop = 3000;
  // Slice 3: nominal start s = 248 >= R; the segment begins at 198.
  const int s = 248;
  struct Case {
    int at;
    double weight;
  };
  for (const Case c :
       {Case{s, 1.0}, Case{s + 500, 1.0}, Case{s - 25, 0.5}, Case{s - 50, 0.0},
        Case{s - 10, Ramp(40, 50)}, Case{s - 51, 0.0}, Case{stop, 0.0}, Case{stop - 1, 1.0}}) {
    const Flat f = SliceOfPulse(c.at, 3, w, start, stop);
    EXPECT_NEAR(f.low, c.weight, 1e-5) << "sample " << c.at;
    EXPECT_NEAR(f.mid, c.weight, 1e-5) << "sample " << c.at;
  }
}

TEST(WaterfallCompute, CsdSliceStartingBeforeTheRiseBeginsPartlyRisen) {
  TWtfSettings w;  // R = 50
  w.Spectra = 4;
  w.ZStep = 0.5f;  // d = 24: slice 3 starts at s = 24 < R
  // The segment starts at sample 0 with the ramp's phase at R - s = 26.
  for (const int at : {0, 5, 23, 24, 30}) {
    const double want = at <= 24 ? Ramp(26 + at, 50) : 1.0;
    EXPECT_NEAR(SliceOfPulse(at, 3, w, 0, kN - 1).low, want, 1e-5) << at;
  }
  // The first slice (s = 0) is unweighted from its first sample.
  EXPECT_NEAR(SliceOfPulse(0, 4, w, 0, kN - 1).low, 1.0, 1e-6);
}

TEST(WaterfallCompute, EtfRunsToTheEndIgnoringTheStopMarker) {
  TWtfSettings w;
  w.Mode = kWtfEtf;
  w.Spectra = 4;
  w.ZStep = 1.0f;  // d = 48
  EXPECT_NEAR(SliceOfPulse(kN - 1, 0, w, 100, 500).low, 1.0, 1e-6);
  // Unweighted from the shifted start on, nothing before it.
  EXPECT_NEAR(SliceOfPulse(100 + 48, 3, w, 100, 500).low, 1.0, 1e-6);
  EXPECT_NEAR(SliceOfPulse(100 + 47, 3, w, 100, 500).low, 0.0, 1e-6);
  // The same sample past the stop marker is not in a CSD slice.
  w.Mode = kWtfCsd;
  EXPECT_NEAR(SliceOfPulse(kN - 1, 0, w, 100, 500).low, 0.0, 1e-6);
}

TEST(WaterfallCompute, SliceCurveIsThePlainPowerLevelWithTheSourceUnit) {
  std::vector<float> h(kN), re(kN), im(kN);
  for (int k = 0; k < kN; ++k) h[k] = std::exp(-k / 40.0f) * std::sin(0.3f * k);
  TWtfSettings w;
  w.Spectra = 3;
  WaterfallSource src;
  src.impulse = h;
  src.stop = kN - 1;
  src.unit = kMlsDbspl;  // no +94 dB, no microphone correction
  WaterfallSlice(3, w, src, re, im);
  const TCurveRecord c = SliceCurve(re, im, src);
  MlsViewContext v;
  v.N = kN;
  v.unit = kMlsDbv;
  const TCurveRecord plain = MagnitudeCurve(re, im, v).curve;
  EXPECT_EQ(c.Points, plain.Points);
  EXPECT_EQ(c.UnitCode, kMlsDbspl);
  EXPECT_EQ(c.Axis, 0);
  EXPECT_EQ(c.XKind, kXLog);
  EXPECT_EQ(c.FirstX, kDefaultStartFreq);
  EXPECT_EQ(c.LastX, kDefaultStopFreq);
}

TEST(WaterfallCompute, TopPlane) {
  for (const auto& [v, top] : std::vector<std::pair<float, float>>{{-5.0f, 0.0f},
                                                                   {3.0f, 0.0f},
                                                                   {3.5f, 10.0f},
                                                                   {9.9f, 10.0f},
                                                                   {10.0f, 20.0f},
                                                                   {25.0f, 30.0f}})
    EXPECT_EQ(TopPlaneFor(v), top) << v;
}

// A decaying resonance whose slices fall from the first to the last.
std::vector<float> Resonance() {
  std::vector<float> h(kN);
  for (int k = 0; k < kN; ++k) h[k] = std::exp(-k / 300.0f) * std::sin(0.13f * k);
  return h;
}

TEST(WaterfallCompute, ReferenceOnMakesTheFirstSpectrumZeroEverywhere) {
  SetMeasurementDateForTesting(45000.25);
  const std::vector<float> h = Resonance();
  WaterfallSource src;
  src.impulse = h;
  src.stop = kN - 1;
  TWtfSettings e;
  e.Spectra = 10;
  e.Reference = true;
  const WaterfallResult r = ComputeWaterfall(e, 0.0, src);
  ASSERT_EQ(r.curves.size(), 11u);
  for (float p : r.curves[10].Points) ASSERT_EQ(p, 0.0f);
  // Later slices lie below the first over the valid range: the top plane stays 0.
  EXPECT_EQ(r.working.ZTop, 0.0f);
  EXPECT_EQ(e.ZTop, 0.0f);
  EXPECT_EQ(r.working.Date, 45000.25);
  EXPECT_NEAR(r.working.ZStep, (kN - 1) * 1000.0 / (48000.0 * 10), 1e-4);
  SetMeasurementDateForTesting(std::nullopt);
}

TEST(WaterfallCompute, ReferenceOffPutsTheLargestValidValueAtZero) {
  const std::vector<float> h = Resonance();
  WaterfallSource src;
  src.impulse = h;
  src.stop = kN - 1;
  src.shown_start = 100.0f;
  src.shown_stop = 5000.0f;
  TWtfSettings e;
  e.Spectra = 6;
  e.ZTop = 12.0f;
  const WaterfallResult r = ComputeWaterfall(e, 1.0, src);
  EXPECT_EQ(r.working.StartFreq, 100.0f);
  EXPECT_EQ(r.working.StopFreq, 5000.0f);
  EXPECT_EQ(r.working.ZStep, 1.0f);
  EXPECT_EQ(r.working.ZTop, 0.0f);
  float largest = -1e30f;
  for (int n = 0; n <= 6; ++n) {
    const double fn = LowestValidFrequency(n, r.working, src);
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(r.curves[n].FirstX, r.curves[n].LastX, i);
      if (f > 100.0 && f < 5000.0 && f > fn) largest = std::max(largest, r.curves[n].Points[i]);
    }
  }
  EXPECT_FLOAT_EQ(largest, 0.0f);
}

TEST(WaterfallCompute, LowestValidFrequencyFollowsTheShortenedSegment) {
  TWtfSettings w;  // R = 50
  w.Spectra = 10;
  w.ZStep = 1.0f;  // d = 48
  std::vector<float> h(kN);
  WaterfallSource src;
  src.impulse = h;
  src.start = 100;
  src.stop = 1100;
  // L_n = stop - start + R - o_n.
  EXPECT_DOUBLE_EQ(LowestValidFrequency(10, w, src), 48000.0 / 1050);
  EXPECT_DOUBLE_EQ(LowestValidFrequency(0, w, src), 48000.0 / (1050 - 480));
  src.stop = 300;  // later slices have nothing left
  EXPECT_TRUE(std::isinf(LowestValidFrequency(0, w, src)));
  w.Mode = kWtfEtf;
  EXPECT_DOUBLE_EQ(LowestValidFrequency(0, w, src), w.StartFreq);
}

TEST(WaterfallCompute, RefusesWhatCannotGiveSlices) {
  std::vector<float> odd(1000), none;
  WaterfallSource src;
  TWtfSettings e;
  src.impulse = odd;
  EXPECT_THROW(ComputeWaterfall(e, 0.0, src), std::invalid_argument);
  src.impulse = none;
  EXPECT_THROW(ComputeWaterfall(e, 0.0, src), std::invalid_argument);
  std::vector<float> h(kN);
  src.impulse = h;
  e.Mode = kWtfFile;
  EXPECT_THROW(ComputeWaterfall(e, 0.0, src), std::invalid_argument);
  e.Mode = kWtfCsd;
  e.Spectra = 61;
  EXPECT_THROW(ComputeWaterfall(e, 0.0, src), std::invalid_argument);
  // Markers outside the impulse are limited to it.
  e.Spectra = 3;
  src.start = -50;
  src.stop = 1 << 20;
  const WaterfallResult r = ComputeWaterfall(e, 0.0, src);
  EXPECT_NEAR(r.working.ZStep, (kN - 1) * 1000.0 / (48000.0 * 3), 1e-4);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(WaterfallCompute, GridIndicesBetweenAreExclusiveAtGridFrequencies) {
  TCurveRecord c;
  c.FirstX = 20.0f;
  c.LastX = 22339.2f;
  const double f100 = GridFrequency(c.FirstX, c.LastX, 100);
  const double f900 = GridFrequency(c.FirstX, c.LastX, 900);
  struct Case {
    double lower, upper;
    int first, last;
  };
  for (const Case k : {Case{f100, f900, 101, 899}, Case{0.0, 1e9, 0, 2047},
                       Case{f100 * 1.0000001, f900 * 1.0000001, 101, 900},
                       Case{f100 * 0.9999999, f900 * 0.9999999, 100, 899},
                       Case{1e9, 2e9, 2048, 2047}, Case{5.0, 10.0, 0, -1}}) {
    const GridIndexRange r = GridIndicesBetween(c, k.lower, k.upper);
    int first = kCurvePoints, last = -1;  // by brute force
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(c.FirstX, c.LastX, i);
      if (f > k.lower && f < k.upper) first = std::min(first, i), last = std::max(last, i);
    }
    if (last < 0) {
      EXPECT_GT(r.first, r.last) << k.lower;
      continue;
    }
    EXPECT_EQ(r.first, first) << k.lower;
    EXPECT_EQ(r.last, last) << k.upper;
    EXPECT_EQ(r.first, k.first) << k.lower;
    EXPECT_EQ(r.last, k.last) << k.upper;
  }
}

}  // namespace
}  // namespace vorn
