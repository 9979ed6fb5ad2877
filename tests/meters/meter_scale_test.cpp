/*
 * Tests the helpers behind the meter display. SwitchUnit moves a reading between a unit and its
 * scaled partner at fixed limits. The bar helpers take each unit's default limits and then move,
 * expand, compress and autoscale the bar, either linearly or by decades. LcrOutOfRange and
 * ReadingText decide what is shown, and SteppedOutputLevel clamps the generator level. The last
 * test drives these through MultiMeter's choice of parameter and unit, which keeps each unit's bar
 * in its own record.
 */
#include "meters/meter_scale.h"

#include <gtest/gtest.h>

#include "meters/meter_settings.h"
#include "meters/multi_meter.h"

namespace vorn {
namespace {

TEST(MeterUnits, SwitchAtTheirLimitsAndConvert) {
  struct Case {
    const char* unit;
    float value;
    const char* to;
    float converted;
  } cases[] = {
      {"Vrms", 0.25f, "mVrms", 250.0f},   {"Vrms", 0.3f, "Vrms", 0.3f},
      {"mVrms", 500.5f, "Vrms", 0.5005f}, {"mVrms", 500.0f, "mVrms", 500.0f},
      {"Ohm", 600.0f, "kOhm", 0.6f},      {"Ohm", 400.0f, "Ohm", 400.0f},
      {"kOhm", 0.2f, "Ohm", 200.0f},      {"H", 0.01f, "mH", 10.0f},
      {"mH", 1200.0f, "H", 1.2f},         {"dBV", 0.01f, "dBV", 0.01f},
  };
  // Each switch works in both directions: 0.25 Vrms becomes 250 mVrms, but 0.3 Vrms stays. 500.5
  // mVrms goes up to volts, while 500 mVrms stays. dBV has no partner.
  for (const Case& c : cases) {
    std::string u = c.unit;
    float v = c.value;
    // The returned flag is true exactly when the unit text changed.
    EXPECT_EQ(SwitchUnit(u, v), std::string(c.to) != c.unit) << c.unit << " " << c.value;
    EXPECT_EQ(u, c.to);
    EXPECT_FLOAT_EQ(v, c.converted);
  }
}

// "%" and "Hz" have bottoms above zero because their bars are scaled by ratios; the other units
// here use a linear or dB span.
TEST(MeterBar, LimitsOfEachUnit) {
  struct Case {
    const char* unit;
    float top, bottom;
  } cases[] = {{"dBSPL", 120, 70}, {"dBA", 120, 70},   {"Vrms", 1, 0},    {"mVrms", 50, 0},
               {"dBV", 0, -50},    {"dBR(A)", 0, -50}, {"Hz", 20000, 20}, {"%", 1, 0.001f},
               {"dB", 0, -100},    {"Ohm", 1000, 0},   {"kOhm", 100, 0},  {"uF", 50, 0},
               {"H", 10, 0},       {"mH", 100, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnitBarLimits(c.unit).top, c.top) << c.unit;
    EXPECT_EQ(UnitBarLimits(c.unit).bottom, c.bottom) << c.unit;
  }
}

TEST(MeterBar, MovesExpandsCompressesAndScalesItself) {
  // dB: a fifth of the span either way.
  Bar b = MoveBar({0, -50}, "dBV", true);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.bottom, -40);
  b = MoveBar({0, -50}, "dBV", false);
  EXPECT_EQ(b.top, -10);
  EXPECT_EQ(b.bottom, -60);
  // A linear bar from 0 stays above 0; decades move by ten.
  b = MoveBar({1, 0}, "Vrms", false);
  EXPECT_EQ(b.bottom, 0);
  EXPECT_EQ(b.top, 1);
  // A decade bar moves by a factor of ten: {1, 0.001} moved up becomes {10, 0.01}.
  b = MoveBar({1, 0.001f}, "%", true);
  EXPECT_FLOAT_EQ(b.top, 10);
  EXPECT_FLOAT_EQ(b.bottom, 0.01f);
  // Expand keeps the reading's half.
  b = ExpandBar({0, -50}, "dBV", -10);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, -25);
  b = ExpandBar({0, -50}, "dBV", -40);
  EXPECT_EQ(b.top, -25);
  EXPECT_EQ(b.bottom, -50);
  // A decade bar splits at its geometric midpoint, sqrt(20000 × 20) ≈ 632.456. The reading of 1000
  // lies above it, so that midpoint becomes the bottom.
  b = ExpandBar({20000, 20}, "Hz", 1000);
  EXPECT_NEAR(b.bottom, 632.456, 0.01);
  EXPECT_EQ(CompressBar(ExpandBar({0, -50}, "dBV", -10), "dBV", -10).bottom, -50);
  EXPECT_EQ(CompressBar({1, 0}, "Vrms", 0.9f).top, 2);
  // Automatic scaling: the first value of the series not below the reading.
  b = AutoScaleBar({0, -50}, "dBV", 12.3f);
  EXPECT_FLOAT_EQ(b.top, 20);
  EXPECT_FLOAT_EQ(b.bottom, -30);
  EXPECT_EQ(AutoScaleBar({1, 0}, "Vrms", 3.1f).top, 5);
  EXPECT_EQ(AutoScaleBar({1, 0}, "Ohm", 120.0f).top, 200);
  EXPECT_EQ(AutoScaleBar({1, 0}, "Vrms", 9000.0f).top, 1);  // above 5000: left alone
  EXPECT_FLOAT_EQ(AutoScaleBar({1, 0.001f}, "%", 0.05f).top, 0.1f);
  EXPECT_FLOAT_EQ(AutoScaleBar({20000, 20}, "Hz", 1000).top, 2000);
  // 632.456 is the geometric midpoint of 20 to 20000, so it sits halfway up the bar; a reading
  // above the top reads 1.0.
  EXPECT_FLOAT_EQ(BarFraction({20000, 20}, "Hz", 632.456f), 0.5f);
  EXPECT_EQ(BarFraction({1, 0}, "Vrms", 7.0f), 1.0f);
}

TEST(MeterDisplay, RangeConditionsOfTheImpedanceReadings) {
  // A reading above 1000 in the unit, a negative one, an infinite one or NaN counts as out of
  // range; in kOhm the limit is 100.
  EXPECT_TRUE(LcrOutOfRange(kMeterInductance, "H", 1000.5f));
  EXPECT_FALSE(LcrOutOfRange(kMeterInductance, "H", 999.0f));
  EXPECT_TRUE(LcrOutOfRange(kMeterInductance, "mH", -0.001f));
  EXPECT_TRUE(LcrOutOfRange(kMeterCapacitance, "uF", 1000.5f));
  EXPECT_TRUE(LcrOutOfRange(kMeterResistance, "kOhm", 100.5f));
  EXPECT_FALSE(LcrOutOfRange(kMeterResistance, "kOhm", 99.5f));
  EXPECT_TRUE(LcrOutOfRange(kMeterResistance, "Ohm", std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(LcrOutOfRange(kMeterResistance, "Ohm", std::nanf("")));
  EXPECT_EQ(ReadingText(250.0, 3), "250.000");
  EXPECT_EQ(ReadingText(2.2139, 2), "2.21");
}

// The step is added and the result is clamped to the range -90 to 12 dBu, so 200 steps of 0.1 from
// 0 stop at exactly 12 rather than 20.
TEST(MeterGenerator, LevelButtonsStopAtTwelveAndMinusNinetyDbu) {
  EXPECT_FLOAT_EQ(SteppedOutputLevel(0.0f, 0.1f), 0.1f);
  EXPECT_FLOAT_EQ(SteppedOutputLevel(11.5f, 1.0f), 12.0f);
  EXPECT_FLOAT_EQ(SteppedOutputLevel(12.0f, 0.1f), 12.0f);
  EXPECT_FLOAT_EQ(SteppedOutputLevel(-89.5f, -1.0f), -90.0f);
  EXPECT_FLOAT_EQ(SteppedOutputLevel(-90.0f, -0.1f), -90.0f);
  EXPECT_FLOAT_EQ(SteppedOutputLevel(-3.0f, -0.1f), -3.1f);
  float level = 0.0f;
  for (int i = 0; i < 200; ++i) level = SteppedOutputLevel(level, 0.1f);
  EXPECT_FLOAT_EQ(level, 12.0f);
}

TEST(MeterChoices, SeparatorIsRefusedAndUnitsResetTheBar) {
  // A new meter starts on pressure in dBSPL. A unit that is not offered for the parameter, such as
  // dBSPL for voltage, is ignored. MoveBarUp on the dBu bar, 0 to -50, raises it by a fifth of its
  // span to a top of 10, and the new top is stored in the voltage unit's record.
  MultiMeter m;
  EXPECT_EQ(m.Unit(), "dBSPL");
  EXPECT_FALSE(m.SetParameter(kMeterSeparator));
  EXPECT_EQ(m.Parameter(), kMeterPressure);
  EXPECT_TRUE(m.SetParameter(kMeterVoltage));
  EXPECT_EQ(m.CurrentBar().top, 1.0f);
  m.SetUnit("dBu");
  EXPECT_EQ(m.Unit(), "dBu");
  EXPECT_EQ(m.CurrentBar().bottom, -50.0f);
  m.SetUnit("dBSPL");  // not a voltage unit
  EXPECT_EQ(m.Unit(), "dBu");
  m.MoveBarUp();
  EXPECT_EQ(m.CurrentBar().top, 10.0f);
  EXPECT_EQ(m.UnitOf(kMeterVoltage).BarTop, 10.0f);
  EXPECT_TRUE(m.SetParameter(kMeterInductance));
  EXPECT_TRUE(m.LcrMode());
  EXPECT_EQ(MeterUnitsOffered(kMeterVoltage).size(), 5u);
}

}  // namespace
}  // namespace vorn
