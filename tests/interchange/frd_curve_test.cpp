// FRD and ZMA points as a graph curve, against curves known exactly: a magnitude straight
// over log frequency and a phase falling steadily through its wraps.
#include <gtest/gtest.h>

#include <cmath>

#include "interchange/frd_curve.h"

namespace vorn {
namespace {

// 20 Hz ... 20480 Hz at 3 points per octave; value(f) and phase(f) on each.
FrdTable Table(double (*value)(double), double (*phase)(double)) {
  FrdTable t;
  for (int i = 0; i <= 30; ++i) {
    const double f = 20.0 * std::pow(2.0, i / 3.0);
    t.points.push_back({f, value(f), phase ? phase(f) : 0.0, phase != nullptr});
  }
  return t;
}
double Slope(double f) {
  return 6.0 * std::log2(f / 20.0) - 10.0;
}  // 6 dB per octave
// A delay of 0.111 ms (-0.04 degrees per hertz) wrapped to -180 ... 180: it wraps at
// 4.5 kHz and 13.5 kHz, and the widest step between lines (16.3 ... 20.5 kHz) falls 169
// degrees, still less than half a turn, so the lines tell the phase unambiguously.
double Delay(double f) {
  return -0.04 * f;
}
double WrappedDelay(double f) {
  return std::remainder(Delay(f), 360.0);
}

TEST(FrdCurve, MagnitudeIsInterpolatedOverLogFrequency) {
  struct Case {
    bool impedance;
    std::uint8_t unit;
  };
  for (const Case c : {Case{false, kUnitDb}, Case{true, kUnitOhm}}) {
    const TCurveRecord r = CurveFromFrd(Table(Slope, nullptr), c.impedance, false);
    EXPECT_EQ(r.UnitCode, c.unit);
    EXPECT_EQ(r.XKind, kXLog);
    EXPECT_EQ(r.Shown, 1);
    EXPECT_FLOAT_EQ(r.FirstX, 20.0f);
    EXPECT_FLOAT_EQ(r.LastX, 20480.0f);
    for (int i = 0; i < kCurvePoints; i += 97) {
      const double f = 20.0 * std::pow(1024.0, i / 2048.0);
      ASSERT_NEAR(r.Points[i], Slope(f), 2e-3) << f;
    }
  }
}

TEST(FrdCurve, PhaseIsInterpolatedAcrossItsWraps) {
  const FrdTable t = Table(Slope, WrappedDelay);
  const TCurveRecord r = CurveFromFrd(t, false, true);
  EXPECT_EQ(r.UnitCode, kUnitDegrees);
  const double q = std::pow(1024.0, 1.0 / 2048.0);
  std::size_t line = 0;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double f = 20.0 * std::pow(q, i);
    while (t.points[line + 1].freq < f) ++line;
    // Between two lines the unwrapped phase runs straight over log frequency.
    const double a = t.points[line].freq, b = t.points[line + 1].freq;
    const double want = Delay(a) + (Delay(b) - Delay(a)) * std::log(f / a) / std::log(b / a);
    ASSERT_GE(r.Points[i], -180.0f);
    ASSERT_LT(r.Points[i], 180.0f);
    ASSERT_NEAR(std::remainder(r.Points[i] - want, 360.0), 0.0, 0.05) << f;
  }
}

TEST(FrdCurve, WhatCannotBeDrawnIsRefusedWithTheReason) {
  FrdTable single;
  single.points.push_back({100.0, 1.0, 0.0, true});
  FrdTable some_phase = Table(Slope, WrappedDelay);
  some_phase.points[7].has_phase = false;
  struct Case {
    FrdTable table;
    bool phase;
    const char* reason;
  };
  const Case cases[] = {
      {single, false, "single frequency"},
      {some_phase, true, "no phase"},
      {Table(Slope, nullptr), true, "no phase"},
  };
  for (const Case& c : cases) {
    try {
      CurveFromFrd(c.table, false, c.phase);
      ADD_FAILURE() << c.reason;
    } catch (const InterchangeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(CurveFromFrd(some_phase, false, false));
}

TEST(FrdCurve, ImpedanceFilesAreKnownByTheirExtension) {
  EXPECT_TRUE(IsImpedanceFile("a/woofer.zma"));
  EXPECT_TRUE(IsImpedanceFile("WOOFER.ZMA"));
  EXPECT_FALSE(IsImpedanceFile("woofer.frd"));
  EXPECT_FALSE(IsImpedanceFile("zma"));
  EXPECT_FALSE(IsImpedanceFile("woofer.zma.txt"));
}

}  // namespace
}  // namespace vorn
