/*
 * Tests the complex FFT and each of its code paths against a direct DFT and against one another,
 * then checks the unscaled inverse, the bit-reversal permutation and the real-input transform's
 * doubled output. Twiddles come either from MakeTwiddles or from the process-wide TwiddlesFor
 * cache. The TableCacheTest fixture points the on-disk table folder at a temporary directory and
 * checks four things: sine tables are written on first use, read back unchanged afterwards,
 * replaced when short or wrong, and still produced when the folder cannot be written. Random
 * inputs use fixed seeds derived from N, so every size is repeatable.
 */
#include "core/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <random>
#include <vector>

#include "core/fft_passes.h"
#include "core/real_fft.h"
#include "test_support.h"

namespace vorn {
namespace {

using detail::FftPath;

// Real and imaginary parts in separate arrays, the split form every transform here works on in
// place.
struct Signal {
  std::vector<float> re, im;
};

// Uniform values in [-1, 1) from a seeded generator. With real set, the imaginary part stays zero,
// as the real-input tests use.
Signal RandomSignal(int N, unsigned seed, bool real = false) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Signal s{std::vector<float>(N), std::vector<float>(N)};
  for (int i = 0; i < N; ++i) {
    s.re[i] = u(rng);
    s.im[i] = real ? 0.0f : u(rng);
  }
  return s;
}

// Direct DFT in double with exact root-of-unity indices: the ground truth. Plain real
// arithmetic keeps it quick in unoptimised sanitizer builds.
std::vector<std::complex<long double>> Dft(const Signal& s) {
  const int N = static_cast<int>(s.re.size());
  const double pi = 3.141592653589793238462643383279503;
  std::vector<double> wr(N), wi(N);
  for (int m = 0; m < N; ++m) {
    wr[m] = std::cos(2 * pi * m / N);
    wi[m] = -std::sin(2 * pi * m / N);
  }
  std::vector<std::complex<long double>> X(N);
  for (int k = 0; k < N; ++k) {
    double ar = 0, ai = 0;
    // m tracks n·k mod N by adding k each step and masking, which requires N to be a power of two.
    // For N = 16 and k = 3, m runs 0, 3, 6, 9, 12, 15, 2, and so on, so no large product is ever
    // turned into an angle.
    for (int n = 0, m = 0; n < N; ++n, m = (m + k) & (N - 1)) {
      ar += s.re[n] * wr[m] - s.im[n] * wi[m];
      ai += s.re[n] * wi[m] + s.im[n] * wr[m];
    }
    X[k] = {ar, ai};
  }
  return X;
}

// The largest bin magnitude, which scales each tolerance so it is relative to the spectrum's size.
long double PeakMagnitude(const std::vector<std::complex<long double>>& X) {
  long double peak = 0;
  for (const auto& x : X) peak = std::max(peak, std::abs(x));
  return peak;
}

// Paths that FftPathAvailable rejects are skipped rather than failed.
std::vector<FftPath> AvailablePaths() {
  std::vector<FftPath> paths;
  for (FftPath p : {FftPath::kReference, FftPath::kSse2, FftPath::kAvx2, FftPath::kAvx512})
    if (detail::FftPathAvailable(p)) paths.push_back(p);
  return paths;
}

TEST(FftTest, EveryPathMatchesDirectDft) {
  for (int N = 16; N <= 4096; N *= 2) {
    const Signal s = RandomSignal(N, 1000u + N);
    const auto X = Dft(s);
    // Every output bin must lie within 1e-5 of the peak bin's magnitude of the DFT value.
    const long double tol = 1e-5L * PeakMagnitude(X);
    std::vector<float> sn(N / 2), cs(N / 2);
    // MakeTwiddles fills N/2 sines and N/2 cosines, the table length every transform call here is
    // given.
    MakeTwiddles(N, sn.data(), cs.data());
    for (FftPath path : AvailablePaths()) {
      Signal t = s;
      detail::FFTVia(path, N, t.re.data(), t.im.data(), sn.data(), cs.data());
      long double worst = 0;
      for (int k = 0; k < N; ++k)
        worst = std::max(worst, std::abs(std::complex<long double>(t.re[k], t.im[k]) - X[k]));
      EXPECT_LE(worst, tol) << "N=" << N << " path=" << static_cast<int>(path);
    }
  }
}

TEST(FftTest, FastPathsAgreeWithReferenceLoopAtLargeSizes) {
  // Here the reference loop, not the quadratic DFT, serves as the truth, for sizes up to 131072.
  for (int N : {8192, 16384, 32768, 131072}) {
    const Signal s = RandomSignal(N, 7u + N);
    std::vector<float> sn(N / 2), cs(N / 2);
    MakeTwiddles(N, sn.data(), cs.data());
    Signal ref = s;
    FFTReference(N, ref.re.data(), ref.im.data(), sn.data(), cs.data());
    float peak = 0;
    for (int k = 0; k < N; ++k) peak = std::max(peak, std::hypot(ref.re[k], ref.im[k]));
    for (FftPath path : AvailablePaths()) {
      Signal t = s;
      detail::FFTVia(path, N, t.re.data(), t.im.data(), sn.data(), cs.data());
      float worst = 0;
      for (int k = 0; k < N; ++k)
        worst = std::max({worst, std::fabs(t.re[k] - ref.re[k]), std::fabs(t.im[k] - ref.im[k])});
      // Same butterflies and twiddles; only the rounding of the twiddle products may differ.
      EXPECT_LE(worst, 2e-6f * peak) << "N=" << N << " path=" << static_cast<int>(path);
    }
  }
}

TEST(FftTest, ImpulseAndConstant) {
  const int N = 1024;
  const Twiddles& tw = TwiddlesFor(N);
  std::vector<float> re(N, 0.0f), im(N, 0.0f);
  // A unit impulse at sample 0 must give exactly 1 + 0i in every bin, with no rounding allowed.
  re[0] = 1;
  FFT(N, re.data(), im.data(), tw.Sin.data(), tw.Cos.data());
  for (int k = 0; k < N; ++k) {
    ASSERT_EQ(re[k], 1.0f) << k;
    ASSERT_EQ(im[k], 0.0f) << k;
  }
  std::fill(re.begin(), re.end(), 1.0f);
  std::fill(im.begin(), im.end(), 0.0f);
  FFT(N, re.data(), im.data(), tw.Sin.data(), tw.Cos.data());
  // All ones sum to N at bin 0, and every other bin cancels to within 1e-4.
  EXPECT_FLOAT_EQ(re[0], N);
  for (int k = 1; k < N; ++k) {
    ASSERT_NEAR(re[k], 0.0f, 1e-4f) << k;
    ASSERT_NEAR(im[k], 0.0f, 1e-4f) << k;
  }
}

TEST(FftTest, InverseOfForwardGivesNTimesTheSignal) {
  for (int N : {16, 512, 65536}) {
    const Signal s = RandomSignal(N, 99u + N, /*real=*/true);
    const Twiddles& tw = TwiddlesFor(N);
    Signal t = s;
    FFT(N, t.re.data(), t.im.data(), tw.Sin.data(), tw.Cos.data());
    InverseFFT(N, t.re.data(), t.im.data(), tw.Sin.data(), tw.Cos.data());
    for (int n = 0; n < N; ++n) {
      // The inverse applies no 1/N scaling, and the tolerance grows with N: 2e-5 × 65536 ≈ 1.31 at
      // the largest size.
      ASSERT_NEAR(t.re[n], N * s.re[n], 2e-5f * N) << "N=" << N << " n=" << n;
      ASSERT_NEAR(t.im[n], 0.0f, 2e-5f * N) << "N=" << N << " n=" << n;
    }
  }
}

TEST(FftTest, InverseLeavesImaginaryPartNegated) {
  // Inverse of a pure imaginary spectrum at bin 1: x[n] = i e^(i 2 pi n/N) / N * N.
  const int N = 64;
  const Twiddles& tw = TwiddlesFor(N);
  std::vector<float> re(N, 0.0f), im(N, 0.0f);
  im[1] = 1;
  InverseFFT(N, re.data(), im.data(), tw.Sin.data(), tw.Cos.data());
  const double pi = std::acos(-1.0);
  for (int n = 0; n < N; ++n) {
    // i e^(i t) = -sin t + i cos t; Im comes back as minus that.
    ASSERT_NEAR(re[n], -std::sin(2 * pi * n / N), 1e-5);
    ASSERT_NEAR(im[n], -std::cos(2 * pi * n / N), 1e-5);
  }
}

TEST(FftTest, BitReverseIsTheIndexPermutation) {
  const int N = 32;
  std::vector<float> re(N), im(N);
  for (int i = 0; i < N; ++i) {
    re[i] = static_cast<float>(i);
    im[i] = static_cast<float>(-i);
  }
  BitReverse(N, re.data(), im.data());
  for (int i = 0; i < N; ++i) {
    // r is i with its five bits reversed, for example 1 → 16 and 6 (00110) → 12 (01100). Each
    // value must end up at its reversed index.
    int r = 0;
    for (int b = 0; b < 5; ++b)
      if (i & (1 << b)) r |= 1 << (4 - b);
    ASSERT_EQ(re[i], static_cast<float>(r));
    ASSERT_EQ(im[i], static_cast<float>(-r));
  }
}

TEST(RealFftTest, TwiceTheDftWithZeroEndBins) {
  for (int N : {16, 256, 4096}) {
    const Signal s = RandomSignal(N, 5u + N, /*real=*/true);
    const auto X = Dft(s);
    const long double tol = 1e-5L * 2 * PeakMagnitude(X);
    // im is filled with 123 so the checks show that RealFFT ignores and overwrites the imaginary
    // input.
    std::vector<float> re = s.re, im(N, 123.0f);
    RealFFT(N, re.data(), im.data());
    // Bins 0 and N/2 come back exactly zero, not as the DFT's DC and Nyquist values.
    EXPECT_EQ(re[0], 0.0f);
    EXPECT_EQ(im[0], 0.0f);
    EXPECT_EQ(re[N / 2], 0.0f);
    EXPECT_EQ(im[N / 2], 0.0f);
    long double worst = 0;
    for (int k = 1; k < N / 2; ++k) {
      worst = std::max(worst, std::abs(std::complex<long double>(re[k], im[k]) - 2.0L * X[k]));
      // The upper half mirrors the lower half as exact complex conjugates.
      ASSERT_EQ(re[N - k], re[k]);
      ASSERT_EQ(im[N - k], -im[k]);
    }
    EXPECT_LE(worst, tol) << "N=" << N;
  }
}

TEST(RealFftTest, SineOnBinCentreGivesItsAmplitudeTimesN) {
  const int N = 1024, bin = 37;
  const double pi = std::acos(-1.0);
  std::vector<float> re(N), im(N);
  for (int n = 0; n < N; ++n) re[n] = static_cast<float>(0.5 * std::sin(2 * pi * bin * n / N));
  RealFFT(N, re.data(), im.data());
  // DFT of A sin at its bin is -i A N / 2; twice that is -i A N.
  EXPECT_NEAR(re[bin], 0.0f, 1e-3f);
  EXPECT_NEAR(im[bin], -0.5f * N, 1e-3f);
  // Exactly on a bin centre there is no leakage, so the neighbouring bin stays near zero.
  EXPECT_NEAR(std::hypot(re[bin + 1], im[bin + 1]), 0.0f, 1e-3f);
}

TEST(TwiddleTest, MakeTwiddlesValues) {
  const int N = 64;
  std::vector<float> sn(N / 2), cs(N / 2);
  MakeTwiddles(N, sn.data(), cs.data());
  // sn[k] = sin(2πk/N) and cs[k] = cos(2πk/N). For N = 64, k = 16 is a quarter turn and k = 8 an
  // eighth, where both equal √0.5.
  EXPECT_EQ(sn[0], 0.0f);
  EXPECT_EQ(cs[0], 1.0f);
  EXPECT_EQ(sn[N / 4], 1.0f);
  EXPECT_FLOAT_EQ(sn[N / 8], static_cast<float>(std::sqrt(0.5)));
  EXPECT_FLOAT_EQ(cs[N / 8], static_cast<float>(std::sqrt(0.5)));
}

// Every test in the fixture works on its own empty folder. TearDown resets the folder setting so
// later tests do not use a folder that has been removed.
class TableCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTableFolder(dir_.path()); }
  void TearDown() override { SetTableFolder({}); }
  test::TempDir dir_;
};

TEST_F(TableCacheTest, FirstUseWritesSinesAndSecondUseReadsThem) {
  const int N = 4096;
  const auto file = dir_ / "sc_12.tab";
  // The file name carries log2 of N: 4096 = 2^12 gives sc_12.tab.
  ASSERT_EQ(TwiddleFilePath(dir_.path(), N), file);
  ASSERT_FALSE(std::filesystem::exists(file));
  std::vector<float> sn(N / 2), cs(N / 2);
  LoadTwiddles(N, sn.data(), cs.data());
  ASSERT_TRUE(std::filesystem::exists(file));
  // 2048 values × 4 bytes = 8192, so no cosine table is stored.
  EXPECT_EQ(std::filesystem::file_size(file), 8192u);

  // The file holds the sines as little-endian singles, nothing else.
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> made_sin(N / 2), made_cos(N / 2);
  MakeTwiddles(N, made_sin.data(), made_cos.data());
  // Every 97th entry is decoded byte by byte, so the check holds whatever the host's byte order.
  for (int k = 0; k < N / 2; k += 97) {
    const std::uint32_t bits = bytes[4 * k] | bytes[4 * k + 1] << 8 | bytes[4 * k + 2] << 16 |
                               std::uint32_t(bytes[4 * k + 3]) << 24;
    ASSERT_EQ(std::bit_cast<float>(bits), made_sin[k]) << k;
  }

  // Prefilled with -7 so that any value left unwritten would show.
  std::vector<float> sn2(N / 2, -7.0f), cs2(N / 2, -7.0f);
  const auto before = std::filesystem::last_write_time(file);
  LoadTwiddles(N, sn2.data(), cs2.data());
  // An unchanged write time shows the second call read the file without rewriting it.
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  for (int k = 0; k < N / 2; ++k) {
    ASSERT_EQ(sn2[k], made_sin[k]) << k;
    // The cosines are derived from the stored sines: equal to single precision.
    ASSERT_NEAR(cs2[k], made_cos[k], 1e-7f) << k;
  }
}

TEST_F(TableCacheTest, ShortOrForeignFileIsReplaced) {
  const int N = 256;
  const auto file = TwiddleFilePath(dir_.path(), N);
  std::vector<float> made_sin(N / 2), made_cos(N / 2);
  MakeTwiddles(N, made_sin.data(), made_cos.data());
  for (int variant = 0; variant < 2; ++variant) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      // A truncated table, then a table of the right length with the wrong values.
      const int count = variant == 0 ? N / 8 : N / 2;
      std::vector<float> junk(count, 0.25f);
      out.write(reinterpret_cast<const char*>(junk.data()), count * 4);
    }
    std::vector<float> sn(N / 2), cs(N / 2);
    LoadTwiddles(N, sn.data(), cs.data());
    EXPECT_EQ(sn, made_sin) << variant;
    EXPECT_EQ(cs, made_cos) << variant;
    // Each bad file must be replaced with the true sines and end up N × 2 bytes long: 128 floats,
    // or 512 bytes, for N = 256.
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(N * 2)) << variant;
  }
}

// One damaged value anywhere in a table of the right length is found: the file is
// replaced and the tables in use are the true ones.
TEST_F(TableCacheTest, SingleDamagedEntryIsReplaced) {
  const int N = 4096;
  const auto file = TwiddleFilePath(dir_.path(), N);
  std::vector<float> made_sin(N / 2), made_cos(N / 2);
  MakeTwiddles(N, made_sin.data(), made_cos.data());
  for (int k : {1, 3, 100, N / 2 - 2}) {
    std::vector<float> table = made_sin;
    // One entry is nudged by 0.01. Indices 1, 3, 100 and N/2 - 2 test near both ends and in
    // between.
    table[k] += 0.01f;
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      // N × 2 bytes is the full table of N/2 floats, so only the value is wrong, not the length.
      out.write(reinterpret_cast<const char*>(table.data()), N * 2);
    }
    std::vector<float> sn(N / 2), cs(N / 2);
    LoadTwiddles(N, sn.data(), cs.data());
    EXPECT_EQ(sn, made_sin) << k;
    EXPECT_EQ(cs, made_cos) << k;
    // Reading the file back shows the damaged copy was rewritten, not just bypassed.
    std::ifstream in(file, std::ios::binary);
    std::vector<float> stored(N / 2);
    in.read(reinterpret_cast<char*>(stored.data()), N * 2);
    EXPECT_EQ(stored, made_sin) << k;
  }
}

TEST_F(TableCacheTest, UnwritableFolderStillGivesTables) {
  // Points at a folder that does not exist. The tables must still match MakeTwiddles, and the
  // folder must not be created.
  SetTableFolder(dir_ / "missing" / "deeper");
  const int N = 128;
  std::vector<float> sn(N / 2), cs(N / 2), ms(N / 2), mc(N / 2);
  LoadTwiddles(N, sn.data(), cs.data());
  MakeTwiddles(N, ms.data(), mc.data());
  EXPECT_EQ(sn, ms);
  EXPECT_EQ(cs, mc);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST(TwiddleTest, ProcessWideTablesAreLoadedOnce) {
  const Twiddles& a = TwiddlesFor(2048);
  const Twiddles& b = TwiddlesFor(2048);
  // The second call returns the same address, so one Twiddles per size is kept for the whole
  // process. Sin holds N/2 entries, and Sin[512], a quarter turn for N = 2048, is exactly 1.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.N, 2048);
  ASSERT_EQ(a.Sin.size(), 1024u);
  EXPECT_EQ(a.Sin[512], 1.0f);
}

}  // namespace
}  // namespace vorn
