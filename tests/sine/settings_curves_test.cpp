// The settings record's bytes, the information text, and curves built from result tables.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "record_bytes.h"
#include "sine/sine_curves.h"
#include "sine/sine_settings.h"

namespace vorn {
namespace {

using test::At;
using test::Put;

TEST(SinSettingsRecord, DefaultsAtTheirOffsets) {
  const auto b = kSinSettingsLayout.Encode(TSinSettings{});
  // The record is 184 bytes. Each byte from offset 78 to the end encodes as zero with default
  // settings.
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(At<float>(b, 0), 10.0f);
  EXPECT_EQ(At<float>(b, 4), -40.0f);
  EXPECT_EQ(At<float>(b, 8), 22388.0f);
  EXPECT_EQ(At<float>(b, 12), 10.0f);
  EXPECT_EQ(b[16], 1);  // 1/6 octave
  EXPECT_EQ(b[17], 0);
  EXPECT_EQ(b[18], 0);
  EXPECT_EQ(b[19], 1);  // dBV
  EXPECT_EQ(b[20], 1);  // stepped
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(At<float>(b, 44), 10000.0f);
  EXPECT_EQ(At<float>(b, 48), 30.0f);
  EXPECT_EQ(At<float>(b, 56), 180.0f);
  EXPECT_EQ(At<float>(b, 60), -180.0f);
  EXPECT_EQ(At<float>(b, 64), 10.0f);
  EXPECT_EQ(At<float>(b, 68), 22388.0f);
  for (std::size_t i = 78; i < 184; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(SinSettingsRecord, RoundTripAndDamagedCodes) {
  TSinSettings s;
  s.Unit = kSinOhm;
  s.Channel = kSinChBal;
  s.Gated = 1;
  s.Delay = 3.5f;
  s.Date = 46000.25;
  s.Processed = 1;
  const auto b = kSinSettingsLayout.Encode(s);
  RecordReader r(b);
  EXPECT_EQ(ReadSinSettings(r), s);
  auto bad = b;
  // Codes out of range fall back on reading: resolution 9 becomes 1 and unit 200 becomes dBV. A
  // NaN delay at offset 36 reads as 0.
  bad[16] = 9;    // resolution
  bad[19] = 200;  // unit
  Put(bad, 36, std::nanf(""));
  RecordReader rb(bad);
  const TSinSettings d = ReadSinSettings(rb);
  EXPECT_EQ(d.Resolution, 1);
  EXPECT_EQ(d.Unit, kSinDbv);
  EXPECT_EQ(d.Delay, 0.0f);
}

TEST(SinInfoText, EveryPart) {
  TSinSettings s;
  EXPECT_EQ(SinInfoText(s),
            "CH A   dBV   Unsmoothed   Stepped    Delay [ms] 0.000    Dist Rise [dB] 30.00    ");
  s.Unit = kSinDbrel;
  s.RelRef = 20.0f;
  s.Channel = kSinChBal;
  s.Smoothing = 3;
  s.Stepped = 0;
  s.Gated = 1;
  s.Delay = 2.5f;
  // dBRel shows the reference as volts: RelRef 20 dB gives 10^(20/20) = 10 V. Smoothing 3 reads
  // "1/3 Octave", and Stepped 0 with Gated 1 reads "Gated".
  EXPECT_EQ(SinInfoText(s),
            "CH BAL   dBRel 10.0000V  1/3 Octave   Gated    Delay [ms] 2.500    Dist Rise [dB] "
            "30.00    ");
}

// Builds a first-order low-pass 0.5 / (1 + j f/1000) with a 1 ms delay, e^(-j 2 pi f 0.001). The
// points start at f1 and each frequency is the previous one times ratio. At 100 Hz the magnitude
// is 0.5 / sqrt(1.01), about -6.06 dB.
TSinTable LowpassTable(int count, double f1, double ratio) {
  TSinTable t{};
  double f = f1;
  for (int i = 0; i < count; ++i, f *= ratio) {
    const std::complex<double> h = 0.5 / std::complex<double>(1.0, f / 1000.0) *
                                   std::polar(1.0, -2 * std::numbers::pi * f * 1e-3);
    t[i] = {static_cast<float>(f), static_cast<float>(h.real()), static_cast<float>(h.imag())};
  }
  return t;
}

TEST(SinCurves, MagnitudeSplinedOntoTheLogGridWithUnitOffsets) {
  const double ratio = std::pow(10.0, 0.025);
  const TSinTable t = LowpassTable(100, 100.0, ratio);
  const float last = t[99].Freq;
  TSinSettings s;
  for (const std::uint8_t unit : {kSinDbv, kSinDbu, kSinDbrel}) {
    s.Unit = unit;
    s.RelRef = -6.0f;
    // The curve has 2048 points spaced evenly in log frequency from the first to the last table
    // frequency.
    const SinCurve c = BuildSinCurve(t, s, {});
    EXPECT_EQ(c.curve.FirstX, 100.0f);
    EXPECT_EQ(c.curve.LastX, last);
    EXPECT_EQ(c.curve.Axis, 0);
    EXPECT_EQ(c.curve.UnitCode, unit);
    // dBu adds 20 log10(1/0.775) = 2.214 dB. dBRel with RelRef -6 adds 6 dB.
    const float add = unit == kSinDbu ? 2.214f : unit == kSinDbrel ? 6.0f : 0.0f;
    for (int i = 0; i < 2048; i += 97) {
      const double f = 100.0 * std::pow(last / 100.0, i / 2048.0);
      const double want = 20 * std::log10(0.5 / std::hypot(1.0, f / 1000.0)) + add;
      EXPECT_NEAR(c.curve.Points[i], want, 0.01) << f;
    }
    // The low-pass is highest at its first point, 100 Hz, so max should equal that level.
    EXPECT_NEAR(c.max, 20 * std::log10(0.5 / std::hypot(1.0, 0.1)) + add, 0.01);
  }
  s.Unit = kSinOhm;
  const SinCurve ohm = BuildSinCurve(t, s, {});
  // In ohm the curve holds the linear magnitude, not dB.
  EXPECT_NEAR(ohm.curve.Points[0], 0.5 / std::hypot(1.0, 0.1), 1e-4);
}

TEST(SinCurves, PhaseUnwrappedThenWrappedOnTheRightScale) {
  const TSinTable t = LowpassTable(100, 100.0, std::pow(10.0, 0.0125));
  TSinSettings s;
  SinCurveOptions o;
  o.phase = true;
  o.wrap = false;
  const SinCurve un = BuildSinCurve(t, s, o);
  // The phase curve uses axis 1. Unwrapped, it follows -360 degrees per kHz from the delay minus
  // the low-pass angle atan(f/1000).
  EXPECT_EQ(un.curve.Axis, 1);
  // A 1 ms delay: -360 degrees per kHz, plus the low-pass.
  const float last = t[99].Freq;
  for (int i = 0; i < 2048; i += 101) {
    const double f = 100.0 * std::pow(last / 100.0, i / 2048.0);
    EXPECT_NEAR(un.curve.Points[i],
                -360.0 * f / 1000 - std::atan(f / 1000) * 180 / std::numbers::pi, 0.2)
        << f;
  }
  o.wrap = true;
  const SinCurve w = BuildSinCurve(t, s, o);
  for (int i = 0; i < 2048; ++i) {
    ASSERT_LE(std::abs(w.curve.Points[i]), 180.0f);
    // Wrapping keeps each point within ±180 degrees and moves it only by whole multiples of 360.
    ASSERT_NEAR(std::remainder(w.curve.Points[i] - un.curve.Points[i], 360.0), 0.0, 1e-3);
  }
}

TEST(SinCurves, SmoothingIsAMovingMeanOfTheOctaveFraction) {
  TSinTable t{};
  // A level step: -20 dB up to 1 kHz, 0 dB above.
  double f = 100;
  for (int i = 0; i < 161; ++i, f *= std::pow(10.0, 0.0125))
    t[i] = {static_cast<float>(f), f <= 1000 ? 0.1f : 1.0f, 0.0f};
  TSinSettings s;
  s.Smoothing = 3;  // 1/3 octave
  const SinCurve c = BuildSinCurve(t, s, {});
  // The half-width of the averaging window is 2048 / (octaves x 3) / 2, truncated. About 100 Hz to
  // 10 kHz is 6.64 octaves, so 2048 / 19.93 / 2 = 51.4 gives a width of 51 points.
  const int w = static_cast<int>(2048 / (std::log2(c.curve.LastX / c.curve.FirstX) * 3) / 2);
  s.Smoothing = 0;
  const SinCurve raw = BuildSinCurve(t, s, {});
  for (int i : {0, 500, 1000, 2047}) {
    double sum = 0;
    int n = 0;
    // Near the ends the window is clipped to the curve, and n counts only the points actually
    // averaged.
    for (int j = std::max(0, i - w); j <= std::min(2047, i + w); ++j, ++n)
      sum += raw.curve.Points[j];
    EXPECT_NEAR(c.curve.Points[i], sum / n, 1e-3) << i;
  }
}

TEST(SinCurves, MicrophoneCorrectionInDbsplOnly) {
  TSinTable t{};
  double f = 100;
  for (int i = 0; i < 50; ++i, f *= std::pow(10.0, 0.05))
    t[i] = {static_cast<float>(f), 1.0f, 0.0f};
  // 2 dB and 10 degrees up to 1 kHz, rising linearly over log frequency to 6 dB at 10 kHz.
  const MicRecord mic[] = {{1.0f, 2.0f, 10.0f},
                           {1000.0f, 2.0f, 10.0f},
                           {10000.0f, 6.0f, 10.0f},
                           {24000.0f, 6.0f, 10.0f},
                           {0.0f, 0.0f, 0.0f}};
  TSinSettings s;
  s.Unit = kSinDbspl;
  SinCurveOptions o;
  o.mic = mic;
  const SinCurve c = BuildSinCurve(t, s, o);
  // Reads the curve at the first grid point at or above hz, searching from index 0.
  auto at = [&](const SinCurve& k, double hz) {
    return k.curve.Points[SinGridPointAtOrAbove(k.curve, static_cast<float>(hz), 0)];
  };
  EXPECT_NEAR(at(c, 500), 94.0 - 2.0, 0.01);
  EXPECT_NEAR(at(c, std::sqrt(1000.0 * 10000.0)), 94.0 - 4.0, 0.05);
  o.phase = true;
  EXPECT_NEAR(at(BuildSinCurve(t, s, o), 500), -10.0, 0.01);
  // Relative results and other units are not corrected.
  o.phase = false;
  s.Relative = 1;
  EXPECT_NEAR(at(BuildSinCurve(t, s, o), 500), 0.0, 0.01);
  s.Relative = 0;
  s.Unit = kSinDbv;
  EXPECT_NEAR(at(BuildSinCurve(t, s, o), 500), 0.0, 0.01);
}

TEST(SinCurves, AutoScaleKeepsTheSpanWithAFifthOfHeadroom) {
  TSinSettings s;  // 10 ... -40: span 50, steps of 10
  VerticalRange r = SinAutoScale(-3.2f, s);
  // The top becomes the first step value at or above the maximum plus one step, and the span of 50
  // is kept: a maximum of 20 gives 30 to -20.
  EXPECT_FLOAT_EQ(r.top, 10.0f);  // first of -1000 + 10 n at or above -3.2 is 0, plus 10
  EXPECT_FLOAT_EQ(r.bottom, -40.0f);
  r = SinAutoScale(20.0f, s);
  EXPECT_FLOAT_EQ(r.top, 30.0f);
  s.Unit = kSinOhm;
  r = SinAutoScale(37.0f, s);
  // In ohm the test expects a maximum of 37 to give 40 to 0.
  EXPECT_FLOAT_EQ(r.top, 40.0f);
  EXPECT_FLOAT_EQ(r.bottom, 0.0f);
}

// Each search starts at the previous result, so the index never moves back. The last table
// frequency lands on point 2047.
TEST(SinCurves, GridSearchMovesForwardAndEndsAtTheLastFrequency) {
  const TSinTable t = LowpassTable(50, 100.0, std::pow(10.0, 0.05));
  const SinCurve c = BuildSinCurve(t, TSinSettings{}, {});
  int at = 0;
  for (int i = 0; i < 50; ++i) {
    const int k = SinGridPointAtOrAbove(c.curve, t[i].Freq, at);
    ASSERT_GE(k, at);
    at = k;
  }
  EXPECT_EQ(at, 2047);
  // A frequency beyond the curve's last point returns -1.
  EXPECT_EQ(SinGridPointAtOrAbove(c.curve, t[49].Freq * 1.01f, 0), -1);
}

}  // namespace
}  // namespace vorn
