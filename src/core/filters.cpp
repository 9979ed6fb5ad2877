/*
 * DesignBandpass's analog polynomial goes through BilinearTransform to normalised digital
 * coefficients that ApplyBandpass runs over a block; the 21-tap FIR and the table lookups stand
 * alone.
 */
#include "core/filters.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
constexpr long double kPiL = 3.1415926535897932385L;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void BilinearTransform(int n, const double* analogNum, const double* analogDen, double* digitalNum,
                       double* digitalDen) {
  if (n < 1 || n > kMaxBilinearCoefficients) return;
  // Column j holds the ascending coefficients of (1 - z^-1)^j (1 + z^-1)^(n-1-j).
  double M[kMaxBilinearCoefficients][kMaxBilinearCoefficients];
  double x = 1;
  M[0][0] = 1;
  // Column 0 is (1 + z^-1)^(n-1): x steps through C(n-1, k), e.g. 1, 3, 3, 1 for n = 4.
  for (int k = 1; k < n; ++k) {
    x = (n - k) * x / k;
    M[k][0] = x;
  }
  for (int j = 1; j < n; ++j) M[0][j] = 1;
  // Column j+1 times (1 + z^-1) equals column j times (1 - z^-1), solved row by row; n = 2 gives
  // columns {1, 1} and {1, -1}.
  for (int j = 0; j + 1 < n; ++j)
    for (int k = 1; k < n; ++k) M[k][j + 1] = M[k][j] - M[k - 1][j] - M[k - 1][j + 1];

  for (int k = 0; k < n; ++k) {
    double num = 0, den = 0;
    for (int j = 0; j < n; ++j) {
      num += M[k][j] * analogNum[j];
      den += M[k][j] * analogDen[j];
    }
    digitalNum[k] = num;
    digitalDen[k] = den;
  }
  const double d0 = digitalDen[0];
  for (int k = 0; k < n; ++k) digitalNum[k] /= d0;
  for (int k = 1; k < n; ++k) digitalDen[k] /= d0;
  digitalDen[0] = 1;
}

BandpassCoefficients DesignBandpass(double fs, double octaves, double fc) {
  // The edges sit symmetric about fc on a log scale: octaves = 1/3 and fc = 1000 give f1 ≈ 891 Hz
  // and f2 ≈ 1122 Hz.
  const double k = std::pow(2.0, octaves / 2);
  const double f1 = fc / k;
  const double f2 = fc * k;
  // tan(pi f / fs) prewarps each edge so the bilinear map lands it at f.
  const double w1 = std::sin(kPi * f1 / fs) / std::cos(kPi * f1 / fs);
  const double w2 = std::sin(kPi * f2 / fs) / std::cos(kPi * f2 / fs);
  const double B = w2 - w1;
  const double w0 = static_cast<float>(std::sqrt(w1 * w2));
  const double w02 = w0 * w0, w04 = w02 * w02, w06 = w04 * w02;
  // Third-order Butterworth with p = (s^2 + w0^2)/(B s) substituted, multiplied through by (B
  // s)^3, over the numerator B^3 s^3.
  const double den[7] = {w06,
                         2 * B * w04,
                         3 * w04 + 2 * B * B * w02,
                         4 * B * w02 + B * B * B,
                         3 * w02 + 2 * B * B,
                         2 * B,
                         1};
  const double num[7] = {0, 0, 0, B * B * B, 0, 0, 0};
  BandpassCoefficients c{};
  BilinearTransform(7, num, den, c.b.data(), c.a.data());
  return c;
}

void ApplyBandpass(const BandpassCoefficients& c, float* x, int n) {
  // Direct form II transposed: the six states hold the pending sums of the recursion.
  std::array<double, 6> z{};
  for (int i = 0; i < n; ++i) {
    const double in = x[i];
    const double y = c.b[0] * in + z[0];
    for (int k = 0; k < 5; ++k) z[k] = c.b[k + 1] * in - c.a[k + 1] * y + z[k + 1];
    z[5] = c.b[6] * in - c.a[6] * y;
    x[i] = static_cast<float>(y);
  }
}

void FirLowpass21(std::int16_t* x, int n, double fs, double fc) {
  if (n <= 0) return;
  const double wc = 2 * fc / fs;
  double h[11];
  h[0] = wc;
  // These are ideal sinc taps, with wc the cutoff over Nyquist; the outermost tap h[10] is forced
  // to zero.
  for (int i = 1; i <= 9; ++i) h[i] = std::sin(i * kPi * wc) / (i * kPi);
  h[10] = 0;
  double kernel[21];
  for (int j = 0; j < 21; ++j) kernel[j] = h[std::abs(j - 10)];

  // The block is one period: taps past the end read the saved start of the block.
  std::int16_t head[21];
  // Earlier outputs overwrite x[0..], so wrapped taps read this copy; reads at idx >= i still see
  // inputs, since output i only needs x[i..i+20].
  const int saved = std::min(n, 21);
  std::copy(x, x + saved, head);
  for (int i = 0; i < n; ++i) {
    double y = 0;
    for (int j = 0; j < 21; ++j) {
      const int idx = i + j;
      y += kernel[j] * (idx < n ? x[idx] : head[idx % n]);
    }
    // Gains above 1 (wide pass bands) can exceed the 16-bit range: saturate instead of
    // wrapping round.
    const double r = std::nearbyint(y);
    x[i] = static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
  }
}

namespace {
// Rounds in long double; the caller's & mask wraps negative or large indices: mask = 1023 and
// phase = pi/2 give 256, and TableCos adds 256 to reach 512, where sin pi = cos pi/2.
long long TableIndex(int mask, double phase, double quarter) {
  return std::llrint(static_cast<long double>(mask + 1) * phase / (2 * kPiL) + quarter);
}
}  // namespace

float TableSin(const float* table, int mask, double phase) {
  return table[TableIndex(mask, phase, 0) & mask];
}

float TableCos(const float* table, int mask, double phase) {
  return table[TableIndex(mask, phase, (mask + 1) / 4.0) & mask];
}

void MakeSineTable(int size, float* table) {
  for (int i = 0; i < size; ++i) table[i] = static_cast<float>(std::sin(2 * kPiL * i / size));
}

}  // namespace vorn
