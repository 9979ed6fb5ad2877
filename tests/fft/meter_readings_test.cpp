#include "fft/meter_readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace {

constexpr int kN = 4096;
constexpr double kDf = 48000.0 / kN;

TEST(MeterReadings, OneVoltSine) {
  std::vector<float> p(kN, 0.0f);
  p[88] = 1.0f;  // 1 V rms at 1031.25 Hz
  EXPECT_NEAR(VoltageReading(p, kDf, "Vrms", 0), 1.0, 1e-6);
  EXPECT_NEAR(VoltageReading(p, kDf, "mVrms", 0), 1000.0, 1e-3);
  EXPECT_NEAR(VoltageReading(p, kDf, "dBV", 0), 0.0, 1e-6);
  EXPECT_NEAR(VoltageReading(p, kDf, "dBu", 0), 2.21, 0.005);
  EXPECT_NEAR(VoltageReading(p, kDf, "dBRel", -6.0), 6.0, 1e-6);
  EXPECT_NEAR(PressureReading(p, kDf, "dBSPL", 1000.0), 94.0, 1e-6);
  EXPECT_NEAR(FrequencyReading(p, kDf, 0), 1031.25, 1e-4);
  EXPECT_EQ(PressureReading(p, kDf, "Vrms", 1000.0), 0.0);
}

TEST(MeterReadings, WeightingsAreNearOneAtOneKilohertz) {
  EXPECT_NEAR(AWeighting(1000.0), 1.0, 0.01);
  EXPECT_NEAR(CWeighting(1000.0), 1.0, 0.01);
  EXPECT_LT(AWeighting(100.0), 0.15);
}

TEST(MeterReadings, FrequencyInterpolatesTowardsTheLargerNeighbour) {
  std::vector<float> p(kN, 0.0f);
  p[100] = 1.0f;
  p[101] = 1.0f;  // between the bins
  EXPECT_NEAR(FrequencyReading(p, kDf, 0), 100.5 * kDf, 1e-6);
}

TEST(MeterReadings, ThdAndImd) {
  std::vector<float> p(kN, 0.0f);
  p[88] = 1.0f;
  p[176] = 1e-4f;  // second harmonic at 1 %
  EXPECT_NEAR(ThdReading(p, "%"), 100.0 * 0.01 / std::sqrt(1.0001), 1e-6);
  EXPECT_NEAR(ThdReading(p, "dB"), 10.0 * std::log10(1e-4 / 1.0001), 1e-4);
  std::vector<float> high(kN, 0.0f);
  high[kN / 4 + 1] = 1.0f;
  EXPECT_EQ(ThdReading(high, "%"), 0.0);

  std::vector<float> two(kN, 0.0f);
  two[100] = 1.0f;
  two[400] = 0.25f;
  two[300] = 1e-4f;  // b2 - b1, a second-order product
  two[500] = 1e-4f;  // b2 + b1
  const double d = std::sqrt(2e-4), t = std::sqrt(1.25);
  EXPECT_NEAR(ImdReading(two, "%"), 100.0 * d / (d + t), 1e-5);
  EXPECT_NEAR(ImdReading(two, "dB"), 20.0 * std::log10(d / (d + t)), 1e-4);
}

}  // namespace
}  // namespace vorn
