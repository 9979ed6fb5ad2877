/*
 * Checks the conversions from mean-square voltage to readings: plain dB with a finite floor for
 * silence, dBu as the meter and the curve show it, dB relative to a reference, dBSPL through a
 * microphone sensitivity, and the generator's mapping between dBu and volts.
 */
#include "core/levels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

TEST(LevelsTest, DecibelUnits) {
  EXPECT_NEAR(PowerToDb(0), -180, 1e-3);  // silence stays finite
  EXPECT_FLOAT_EQ(PowerToDb(1), 0);
  EXPECT_NEAR(PowerToDb(0.01), -20, 1e-5);
  // 0.600625 is 0.775 squared, so the meter's dBu reads 0 at that power.
  EXPECT_NEAR(PowerToDbuMeter(0.600625), 0, 1e-5);
  EXPECT_NEAR(PowerToDbuCurve(1), 2.214, 1e-6);
  // 100 is 20 dB, less the reference of 6, gives 14.
  EXPECT_NEAR(PowerToDbRel(100, 6), 14, 1e-5);
  // 1 Pa through a 50 mV/Pa microphone reads 94 dBSPL.
  EXPECT_NEAR(PowerToDbSpl(0.05 * 0.05, 0.05), 94, 1e-4);
  EXPECT_NEAR(PowerToDbSpl(0.5 * 0.5, 0.05), 114, 1e-4);
  // At 50 mV/Pa, 1 V stands for 20 Pa, which lies 20·log10(20) dB above 94.
  EXPECT_NEAR(SplCurveOffset(50), 94 + 20 * std::log10(20.0), 1e-4);
}

TEST(LevelsTest, VoltageUnitsAndGeneratorLevels) {
  EXPECT_FLOAT_EQ(PowerToVrms(4), 2);
  EXPECT_FLOAT_EQ(PowerToMVrms(1e-6), 1);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(GeneratorRef), 0x3F466666u);
  EXPECT_EQ(DbuToVrms(0), static_cast<double>(GeneratorRef));
  EXPECT_NEAR(DbuToVrms(20), 7.75, 1e-5);
  EXPECT_NEAR(DbuToVrms(-6.0206), 0.3875, 1e-5);
  EXPECT_NEAR(VrmsToDbu(DbuToVrms(-13.5)), -13.5, 1e-9);
}

}  // namespace
}  // namespace vorn
