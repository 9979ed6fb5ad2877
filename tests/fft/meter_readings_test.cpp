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

// The A and C weightings of the sound level meter standard (IEC 61672-1), from their poles
// at 20.6, 107.7, 737.9 and 12194 Hz, in dB relative to 1 kHz.
double StandardA(double f) {
  const double f2 = f * f, p4 = 12194.0 * 12194.0;
  return p4 * f2 * f2 /
         ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + p4));
}
double StandardC(double f) {
  const double f2 = f * f, p4 = 12194.0 * 12194.0;
  return p4 * f2 / ((f2 + 20.6 * 20.6) * (f2 + p4));
}
double VoltsDb(double v) {
  return 20.0 * std::log10(v);
}

// The meter's curves follow the standard's shape from 10 Hz to 20 kHz (its top pole at
// 12200 Hz moves them by less than 0.01 dB); at 1 kHz A is 1.256 times its poles'
// product (-0.020 dB) and C the bare product (-0.062 dB), so both lie within 0.07 dB of
// the standard's absolute values too.
TEST(MeterReadings, WeightingsFollowTheStandardCurves) {
  const double a1k = VoltsDb(AWeighting(1000.0)), c1k = VoltsDb(CWeighting(1000.0));
  EXPECT_NEAR(a1k, -0.020, 0.001);
  EXPECT_NEAR(c1k, -0.062, 0.001);
  const double sa1k = VoltsDb(StandardA(1000.0)), sc1k = VoltsDb(StandardC(1000.0));
  for (int band = -20; band <= 13; ++band) {  // 1/3-octave centres 10 Hz ... 20 kHz
    const double f = 1000.0 * std::pow(10.0, band / 10.0);
    EXPECT_NEAR(VoltsDb(AWeighting(f)) - a1k, VoltsDb(StandardA(f)) - sa1k, 0.01) << f;
    EXPECT_NEAR(VoltsDb(CWeighting(f)) - c1k, VoltsDb(StandardC(f)) - sc1k, 0.01) << f;
    EXPECT_NEAR(VoltsDb(AWeighting(f)), VoltsDb(StandardA(f)) - sa1k, 0.07) << f;
    EXPECT_NEAR(VoltsDb(CWeighting(f)), VoltsDb(StandardC(f)) - sc1k, 0.07) << f;
  }
  // Some of the standard's tabulated values (to 0.1 dB) at the exact band centres
  // 1000 x 10^(n/10), from 10 Hz to 20 kHz.
  struct Nominal {
    int band;
    double a, c;
  } table[] = {{-20, -70.4, -14.3}, {-15, -39.4, -3.0}, {-12, -26.2, -0.8}, {-9, -16.1, -0.2},
               {-6, -8.6, 0.0},     {-3, -3.2, 0.0},    {3, 1.2, -0.2},     {6, 1.0, -0.8},
               {9, -1.1, -3.0},     {12, -6.6, -8.5},   {13, -9.3, -11.2}};
  for (const Nominal& n : table) {
    const double f = 1000.0 * std::pow(10.0, n.band / 10.0);
    EXPECT_NEAR(VoltsDb(AWeighting(f)), n.a, 0.1) << f;
    EXPECT_NEAR(VoltsDb(CWeighting(f)), n.c, 0.12) << f;
  }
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
