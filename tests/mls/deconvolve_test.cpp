#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/mls_sequence.h"
#include "mls/mls_deconvolve.h"

namespace vorn {
namespace {

class DeconvolveOrder : public ::testing::TestWithParam<int> {};

TEST_P(DeconvolveOrder, PerfectLoopBackIsTheUnitPulse) {
  const int n = 1 << GetParam();
  std::vector<std::int16_t> seq(n - 1);
  GenerateSequence(n, seq, 1);
  for (auto& v : seq) v = v > 0 ? 13260 : -13260;
  std::vector<float> h(n, 99.0f);
  DeconvolveMls(n, seq, 13260.0, h);
  EXPECT_FLOAT_EQ(h[0], 18000.0f);
  for (int k = 1; k < n; ++k) ASSERT_EQ(h[k], 0.0f) << k;
}

// At full scale (chips of +-32767, -32768 counting as -32767) the 32-bit stages reach their
// limit and the pulse is still exact.
TEST_P(DeconvolveOrder, FullScaleLoopBackIsTheUnitPulse) {
  const int n = 1 << GetParam();
  std::vector<std::int16_t> seq(n - 1);
  GenerateSequence(n, seq, 1);
  for (auto& v : seq) v = v > 0 ? 32767 : -32768;
  std::vector<float> h(n, 99.0f);
  DeconvolveMls(n, seq, 32767.0, h);
  EXPECT_FLOAT_EQ(h[0], 18000.0f);
  for (int k = 1; k < n; ++k) ASSERT_EQ(h[k], 0.0f) << k;
}

// The wide-vector transform stages give the same bits as the portable ones for a capture
// spread over the whole int16 range.
TEST_P(DeconvolveOrder, VectorAndPortableFormsAgree) {
  const int n = 1 << GetParam();
  std::vector<std::int16_t> cap(n - 1);
  std::uint32_t r = 2024u + static_cast<std::uint32_t>(n);
  for (auto& v : cap) {
    r = r * 1103515245u + 12345u;
    v = static_cast<std::int16_t>(r >> 16);
  }
  cap[0] = -32768;
  cap[1] = 32767;
  cap[n - 2] = -32768;
  std::vector<float> portable(n), vector(n);
  DeconvolveMlsPortable(n, cap, 9000.0, portable);
  if (!DeconvolveMlsVector(n, cap, 9000.0, vector))
    GTEST_SKIP() << "no wide-vector form on this processor";
  for (int k = 0; k < n; ++k) ASSERT_EQ(portable[k], vector[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Orders12To17, DeconvolveOrder, ::testing::Range(12, 18));

// A capture made by periodic convolution of the sequence with a known response gives that
// response back, checked against a direct correlation sum.
TEST(Deconvolve, RecoversAPeriodicallyConvolvedResponse) {
  const int n = 4096, L = n - 1;
  std::vector<std::int16_t> seq(L);
  GenerateSequence(n, seq, 1);
  const std::vector<std::pair<int, double>> taps = {
      {0, 0.5}, {3, -0.25}, {100, 0.125}, {4000, 0.1}, {L - 3, 0.2}};
  std::vector<std::int16_t> cap(L);
  for (int i = 0; i < L; ++i) {
    double y = 0.0;
    for (auto [d, g] : taps) y += g * seq[(i - d + L) % L];
    cap[i] = static_cast<std::int16_t>(std::lround(y));
  }
  std::vector<float> h(n);
  DeconvolveMls(n, cap, 17110.0, h);
  std::vector<double> want(n, 0.0);
  // Lags just below a full period are negative time: they sit at the end of the array,
  // one sample on, next to sample 0; the zero moves in front of them.
  for (auto [d, g] : taps) want[d < L - kMlsLeadRoom ? d : d + 1] = g * 18000.0;
  for (int k = 0; k < n; ++k) ASSERT_NEAR(h[k], want[k], 0.6) << k;
  // The same at a few lags by the plain correlation formula.
  double sum = 0.0;
  for (int i = 0; i < L; ++i) sum += cap[i];
  for (int k : {0, 1, 3, 100, 2047, 4000}) {
    double corr = 0.0;
    for (int i = 0; i < L; ++i) corr += cap[i] * (seq[(i - k + L) % L] > 0 ? 1.0 : -1.0);
    const double direct = (corr - sum) / n * 18000.0 / 17110.0;
    EXPECT_NEAR(h[k], direct, 1e-2) << k;
  }
  for (int k : {L - 3, L - 1}) {
    double corr = 0.0;
    for (int i = 0; i < L; ++i) corr += cap[i] * (seq[(i - k + L) % L] > 0 ? 1.0 : -1.0);
    EXPECT_NEAR(h[k + 1], (corr - sum) / n * 18000.0 / 17110.0, 1e-2) << k;
  }
}

TEST(Deconvolve, PlacePeriodKeepsNegativeTimeNextToZero) {
  const std::vector<float> period = {1, 2, 3, 4, 5, 6, 7};
  std::vector<float> out(8, -1.0f);
  PlacePeriod(period, 2, out);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 0, 6, 7}));
  PlacePeriod(period, 0, out);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 0}));
}

TEST(Deconvolve, RefusesNonMlsSizes) {
  std::vector<std::int16_t> cap(5000);
  std::vector<float> h(5000);
  EXPECT_THROW(DeconvolveMls(5000, cap, 1.0, h), std::invalid_argument);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The vector form of the first transform stages must give exactly what the portable one
// gives, -32768 limited to -32767 included.
TEST(Deconvolve, VectorAndPortableFirstStagesAgree) {
  std::vector<std::int16_t> cap(1000);
  std::uint32_t r = 12345;
  for (auto& v : cap) {
    r = r * 1103515245u + 12345u;
    v = static_cast<std::int16_t>(r >> 16);
  }
  cap[3] = -32768;
  cap[4] = 32767;
  std::vector<std::uint32_t> src(512);
  for (std::size_t i = 0; i < src.size(); ++i)
    src[i] = static_cast<std::uint32_t>((i * 7919) % 1000);
  src[0] = 3;
  src[1] = 4;
  std::vector<std::int32_t> a(512), b(512);
  MlsGatherFirstStagesPortable(a.data(), 512, cap.data(), src.data());
  // Group 0 by hand: x0 = -32767, x1 = 32767, the rest from the table.
  std::int32_t w[8];
  for (int t = 0; t < 8; ++t) w[t] = std::max<std::int32_t>(cap[src[t]], -32767);
  for (int v = 0; v < 8; ++v) {
    std::int32_t sum = 0;
    for (int u = 0; u < 8; ++u) sum += (__builtin_popcount(u & v) % 2 ? -1 : 1) * w[u];
    EXPECT_EQ(a[v], sum) << v;
  }
  if (!MlsGatherFirstStagesVector(b.data(), 512, cap.data(), src.data()))
    GTEST_SKIP() << "no vector form on this processor";
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vorn
