#include "core/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace vorn {
namespace {

const double kPi = std::acos(-1.0);

TEST(FiltersTest, BilinearFirstAndSecondOrder) {
  const double num1[] = {1, 0}, den1[] = {1, 1};
  double b1[2], a1[2];
  BilinearTransform(2, num1, den1, b1, a1);
  EXPECT_DOUBLE_EQ(b1[0], 0.5);
  EXPECT_DOUBLE_EQ(b1[1], 0.5);
  EXPECT_DOUBLE_EQ(a1[0], 1);
  EXPECT_DOUBLE_EQ(a1[1], 0);
  // Butterworth 1/(s^2 + sqrt2 s + 1): (1+z)^2 / ((2+sqrt2) + (2-sqrt2) z^2).
  const double r2 = std::sqrt(2.0);
  const double num2[] = {1, 0, 0}, den2[] = {1, r2, 1};
  double b2[3], a2[3];
  BilinearTransform(3, num2, den2, b2, a2);
  const double g = 2 + r2;
  EXPECT_NEAR(b2[0], 1 / g, 1e-15);
  EXPECT_NEAR(b2[1], 2 / g, 1e-15);
  EXPECT_NEAR(b2[2], 1 / g, 1e-15);
  EXPECT_EQ(a2[0], 1);
  EXPECT_NEAR(a2[1], 0, 1e-15);
  EXPECT_NEAR(a2[2], (2 - r2) / g, 1e-15);
}

double Gain(const BandpassCoefficients& c, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / fs);
  std::complex<double> num = 0, den = 0, zk = 1;
  for (int k = 0; k < 7; ++k) {
    num += c.b[k] * zk;
    den += c.a[k] * zk;
    zk *= z1;
  }
  return std::abs(num / den);
}

TEST(FiltersTest, ThirdOctaveBandpass) {
  const double fs = 48000;
  const BandpassCoefficients c = DesignBandpass(fs, 1.0 / 3, 1000);
  EXPECT_NEAR(Gain(c, 1000, fs), 1.0, 0.01);
  EXPECT_LT(Gain(c, 700, fs), 0.1);
  EXPECT_LT(Gain(c, 1400, fs), 0.1);
  // The -3 dB edges, found by bisection on each flank.
  auto edge = [&](double lo, double hi, bool rising) {
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      const bool above = Gain(c, mid, fs) > std::sqrt(0.5);
      if (above == rising)
        hi = mid;
      else
        lo = mid;
    }
    return 0.5 * (lo + hi);
  };
  EXPECT_NEAR(edge(500, 1000, true), 891, 8.91);
  EXPECT_NEAR(edge(1000, 2000, false), 1122, 11.22);
}

// The band-pass run over a unit pulse is the analytic sixth-order response: the third-order
// Butterworth prototype 1/(p^3 + 2p^2 + 2p + 1) with p = (s^2 + w0^2)/(W s) between the
// prewarped edges, read on the bilinear axis s = j tan(pi f / fs). The pulse response is
// transformed in double precision at frequencies from 0.1 fc to 10 fc.
TEST(FiltersTest, BandpassOnAPulseIsTheAnalyticSixthOrderResponse) {
  struct Case {
    double fs, fc, bw;
  };
  for (const Case& c : {Case{48000, 1000, 1}, Case{48000, 1000, 1.0 / 3}, Case{12000, 500, 2},
                        Case{48000, 1500, 0.5}, Case{8000, 100, 1}}) {
    const int n = 1 << 17;
    std::vector<float> x(n, 0.0f);
    x[0] = 1.0f;
    ApplyBandpass(DesignBandpass(c.fs, c.bw, c.fc), x.data(), n);
    const double tlo = std::tan(kPi * c.fc * std::pow(2.0, -c.bw / 2) / c.fs);
    const double thi = std::tan(kPi * c.fc * std::pow(2.0, c.bw / 2) / c.fs);
    const double w0 = std::sqrt(tlo * thi), W = thi - tlo;
    double worst = 0;
    for (int i = 0; i <= 80; ++i) {
      const double f = c.fc * std::pow(10.0, -1.0 + i / 40.0);
      const std::complex<double> s(0, std::tan(kPi * f / c.fs));
      const std::complex<double> p = (s * s + w0 * w0) / (W * s);
      const double analytic = std::abs(1.0 / (p * p * p + 2.0 * p * p + 2.0 * p + 1.0));
      std::complex<double> dft = 0;
      const std::complex<double> step = std::polar(1.0, -2 * kPi * f / c.fs);
      std::complex<double> z = 1;
      for (int k = 0; k < n; ++k) {
        dft += static_cast<double>(x[k]) * z;
        z *= step;
        if ((k & 1023) == 1023) z /= std::abs(z);  // keep the rotation on the unit circle
      }
      worst = std::max(worst, std::abs(20 * std::log10(std::abs(dft) / analytic)));
    }
    EXPECT_LT(worst, 0.01) << c.fs << " " << c.fc << " " << c.bw;
  }
  // The states start at zero: nothing comes out before the pulse.
  std::vector<float> y(16, 0.0f);
  y[5] = 1.0f;
  ApplyBandpass(DesignBandpass(48000, 1, 1000), y.data(), 16);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(y[k], 0.0f);
  EXPECT_NE(y[5], 0.0f);
}

TEST(FiltersTest, FirOnConstantAndImpulse) {
  const double fs = 48000, fc = 6000;  // wc = 0.25
  const double wc = 0.25;
  double dc = wc;
  for (int i = 1; i <= 9; ++i) dc += 2 * std::sin(i * kPi * wc) / (i * kPi);
  std::vector<std::int16_t> x(100, 1000);
  FirLowpass21(x.data(), 100, fs, fc);
  for (std::int16_t v : x) ASSERT_EQ(v, static_cast<std::int16_t>(std::nearbyint(1000 * dc)));

  // A periodic impulse at 2 comes out centred ten samples earlier, wrapping to 56.
  std::vector<std::int16_t> p(64, 0);
  p[2] = 10000;
  FirLowpass21(p.data(), 64, fs, fc);
  EXPECT_EQ(p[56], 2500);
  EXPECT_EQ(p[57], static_cast<std::int16_t>(std::nearbyint(10000 * std::sin(kPi / 4) / kPi)));
  EXPECT_EQ(p[1],
            static_cast<std::int16_t>(std::nearbyint(10000 * std::sin(9 * kPi / 4) / (9 * kPi))));
  EXPECT_EQ(p[0], 0);   // h[8] = sin(2 pi)/(8 pi) = 0
  EXPECT_EQ(p[4], 0);   // input 2 lies before the taps of output 4
  EXPECT_EQ(p[45], 0);  // and beyond those of output 45 (tap 21 would be h[11])
}

TEST(FiltersTest, FirSaturatesInsteadOfWrapping) {
  // With wc = 0.5 the kernel sums to about 1.03, so full scale would overflow 16 bits.
  std::vector<std::int16_t> x(50, 32767), y(50, -32768);
  FirLowpass21(x.data(), 50, 48000, 12000);
  FirLowpass21(y.data(), 50, 48000, 12000);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(x[i], 32767);
    ASSERT_EQ(y[i], -32768);
  }
}

TEST(FiltersTest, TableLookups) {
  std::vector<float> table(16384);
  MakeSineTable(16384, table.data());
  EXPECT_EQ(TableSin(table.data(), 16383, kPi / 2), table[4096]);
  EXPECT_EQ(TableSin(table.data(), 16383, kPi / 2), 1.0f);
  EXPECT_EQ(TableCos(table.data(), 16383, 0), 1.0f);
  EXPECT_EQ(TableSin(table.data(), 16383, -kPi / 2), -1.0f);
  EXPECT_EQ(TableCos(table.data(), 16383, kPi), -1.0f);
  EXPECT_EQ(TableSin(table.data(), 16383, 4 * kPi + kPi / 2), 1.0f);
  // Nearest entry: a phase just short of one step rounds up to it.
  const double step = 2 * kPi / 16384;
  EXPECT_EQ(TableSin(table.data(), 16383, 0.6 * step), table[1]);
  EXPECT_EQ(TableSin(table.data(), 16383, 0.4 * step), table[0]);
}

}  // namespace
}  // namespace vorn
