/*
 * Checks how a one-sided power spectrum (linear power per bin, shown as 10·log10 dB plus an
 * offset) is turned into the 2048-point display curve on log, 1/3- or 1/6-octave and linear axes,
 * and how hold merges curves. Each test builds a spectrum with known bins, maps it and reads
 * points whose frequency it computes itself; the tests share no state.
 */
#include "fft/spectrum_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

// The log axis runs over these 2048 points, each a fixed ratio (kF2/kF1)^(1/2048) above the one
// before.
constexpr double kFs = 48000.0;
constexpr double kF1 = 20.0, kF2 = 22339.2;

double PointFreq(int j) {
  return kF1 * std::pow(kF2 / kF1, j / 2048.0);
}

TEST(SpectrumDisplay, CrossoverBin) {
  // That ratio is about 1.00343; the expected values match the smallest k with (k+1)/k not above
  // the ratio: 1/0.00343 ≈ 291.3 gives 292, 2.0 gives 1 and 1.5 gives 2.
  EXPECT_EQ(CrossoverBin(std::pow(kF2 / kF1, 1.0 / 2048)), 292);
  EXPECT_EQ(CrossoverBin(2.0), 1);
  EXPECT_EQ(CrossoverBin(1.5), 2);
}

TEST(SpectrumDisplay, LogMappingShowsAToneAtItsFrequencyAndKeepsNarrowPeaks) {
  for (int n : {256, 4096, 65536}) {
    std::vector<float> d(n, 0.0f);
    // At n = 4096 this is bin 88; at 65536 the 15 kHz tone is bin 20480.
    const int k_low = static_cast<int>(std::lround(1031.25 * n / kFs));
    const int k_high = static_cast<int>(std::lround(15000.0 * n / kFs));
    d[k_low] = 0.01f;   // -20 dB
    d[k_high] = 1e-4f;  // -40 dB, one bin among many per point at large N
    SpectrumMapper m;
    DisplayCurve c;
    m.MapLog(d, kFs, kF1, kF2, 2.214f, c);
    // The points whose frequency lies nearest each tone's bin frequency.
    int j_low = 0, j_high = 0;
    for (int j = 0; j < 2048; ++j) {
      if (std::abs(PointFreq(j) - k_low * kFs / n) < std::abs(PointFreq(j_low) - k_low * kFs / n))
        j_low = j;
      if (std::abs(PointFreq(j) - k_high * kFs / n) <
          std::abs(PointFreq(j_high) - k_high * kFs / n))
        j_high = j;
    }
    // A dense point holds the bins from its own frequency up to the next point's.
    auto around = [&](int j) { return std::max({c[j - 1], c[j], c[j + 1]}); };
    EXPECT_NEAR(around(j_low), -20.0 + 2.214, 1e-3) << n;
    EXPECT_NEAR(around(j_high), -40.0 + 2.214, 1e-3) << n;
    int above_floor = 0;
    for (float v : c) above_floor += v > -100.0f;
    EXPECT_GE(above_floor, 2) << n;
    // Far from both tones the floor of an empty spectrum shows.
    EXPECT_NEAR(c[0], -180.0 + 2.214, 1e-3) << n;
  }
}

TEST(SpectrumDisplay, LogMappingOfAFlatSpectrumIsFlat) {
  std::vector<float> d(65536, 1e-6f);
  SpectrumMapper m;
  DisplayCurve c;
  m.MapLog(d, kFs, kF1, kF2, 0.0f, c);
  // 1e-6 is -60 dB; a point covering several equal bins reads the same level, not their sum.
  for (int j = 0; j < 2048; ++j) ASSERT_NEAR(c[j], -60.0f, 1e-3) << j;
}

TEST(SpectrumDisplay, ThirdOctaveBandIsTheFlatPowerSumOfItsBins) {
  const int n = 4096;
  std::vector<float> d(n, 0.0f);
  d[88] = 0.3f;  // 1031.25 Hz
  d[90] = 0.1f;  // 1054.69 Hz, same band
  SpectrumMapper m;
  DisplayCurve c;
  m.MapOctave(d, kFs, kF1, kF2, false, 0.0f, c);
  for (int j = 0; j < 2048; ++j) {
    const double f = PointFreq(j);
    if (f > 893.0 && f < 1120.0) {
      // The two bins' powers add: 0.3 + 0.1 = 0.4, -3.98 dB; points near the band edges (889 to
      // 893 and 1120 to 1124 Hz) are not checked.
      ASSERT_NEAR(c[j], 10.0 * std::log10(0.4), 1e-4) << f;
    } else if (f < 889.0 || f > 1124.0) {
      ASSERT_LT(c[j], -170.0f) << f;
    }
  }
}

TEST(SpectrumDisplay, SixthOctaveSplitsWhatAThirdOctaveJoins) {
  const int n = 65536;
  std::vector<float> d(n, 0.0f);
  d[std::lround(950.0 * n / kFs)] = 1.0f;   // 1/6 band around 944 Hz
  d[std::lround(1060.0 * n / kFs)] = 1.0f;  // 1/6 band around 1059 Hz
  SpectrumMapper m;
  DisplayCurve third, sixth;
  m.MapOctave(d, kFs, kF1, kF2, false, 0.0f, third);
  m.MapOctave(d, kFs, kF1, kF2, true, 0.0f, sixth);
  const int j = static_cast<int>(std::lround(2048 * std::log(1000.0 / kF1) / std::log(kF2 / kF1)));
  // Both tones fall in the 1 kHz third-octave band: 1 + 1 = 2, 3.01 dB.
  EXPECT_NEAR(third[j], 10.0 * std::log10(2.0), 1e-4);
  EXPECT_NEAR(*std::max_element(sixth.begin(), sixth.end()), 0.0, 1e-4);
}

TEST(SpectrumDisplay, LinearMappingPlainAndZoomed) {
  {
    const int n = 4096;  // 1707 bins over 0 ... 20 kHz: nearest neighbour
    std::vector<float> d(n, 0.0f);
    d[88] = 1.0f;
    SpectrumMapper m;
    DisplayCurve c;
    m.MapLinear(d, kFs, 20000.0, false, 0, 0, 0.0f, c);
    // 1031.25 / 20000 x 2048 = 105.6, rounded to point 106.
    const int j = static_cast<int>(1031.25 / 20000.0 * 2048 + 0.5);
    EXPECT_NEAR(c[j], 0.0f, 1e-4);
    EXPECT_LT(c[j + 3], -170.0f);
    // Points are 9.77 Hz apart and bins 11.72 Hz, so the first two points take the same bin.
    EXPECT_EQ(c[0], c[1]);
  }
  {
    const int n = 65536;  // zoom 1 ... 15 kHz: 19115 bins, the largest per point
    std::vector<float> d(n, 1e-8f);
    d[12345] = 1.0f;
    SpectrumMapper m;
    DisplayCurve c;
    m.MapLinear(d, kFs, 20000.0, true, 1000.0, 15000.0, 0.0f, c);
    EXPECT_NEAR(*std::max_element(c.begin(), c.end()), 0.0f, 1e-4);
    const double f = 12345 * kFs / n;
    const int j = static_cast<int>((f - 1000.0) / 14000.0 * 2048);
    // The tone is at 9041.6 Hz, about point 1323; one bin among about 9 per point must still reach
    // 0 dB over the -80 dB floor.
    EXPECT_NEAR(std::max({c[j - 1], c[j], c[j + 1]}), 0.0f, 1e-4);
  }
  {
    const int n = 8192;  // exactly 2048 bins in the zoomed span
    std::vector<float> d(n);
    for (int k = 0; k < n; ++k) d[k] = static_cast<float>(k + 1);
    SpectrumMapper m;
    DisplayCurve c;
    m.MapLinear(d, kFs, 20000.0, true, 5859.375, 5859.375 + 2048 * kFs / n, 0.0f, c);
    // 5859.375 Hz is bin 1000, so point 10 holds bin 1010 alone, whose value is 1011.
    EXPECT_NEAR(c[10], 10.0 * std::log10(1000 + 10 + 1), 1e-4);
  }
}

TEST(SpectrumDisplay, Hold) {
  struct Case {
    bool max, min, reset;
    float expect;
  } cases[] = {{true, false, false, 5.0f},
               {false, true, false, 2.0f},
               {true, false, true, 2.0f},
               {false, false, false, 2.0f},
               {true, true, false, 5.0f}};
  for (const Case& c : cases) {
    std::vector<float> held{5.0f};
    const std::vector<float> fresh{2.0f};
    ApplyHold(held, fresh, c.max, c.min, c.reset);
    EXPECT_EQ(held[0], c.expect);
  }
}

}  // namespace
}  // namespace vorn
