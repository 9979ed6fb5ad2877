// WAV impulse responses through libsndfile: files other programs wrote, our own float
// files, and resampling to the rates the program measures at.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "build_paths.h"
#include "files/record_io.h"
#include "interchange/frd.h"
#include "interchange/wav.h"
#include "test_support.h"

namespace vorn {
namespace {

// Resolved from the source directory, so the tests do not depend on the working directory.
std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(test::SourceDir()) / "tests/interchange/fixtures" / name;
}

struct WavCase {
  const char* file;
  int rate, channels;
  // A float file expects exact samples.
  double tolerance;  // one step of the file's sample format
};

class WavFromOtherTools : public ::testing::TestWithParam<WavCase> {};

// Each fixture holds 64 frames with 0.5 at frame 5, -0.25 at frame 6 and exact zero at frame 7;
// the second channel is negated, which shows the channels are not swapped.
TEST_P(WavFromOtherTools, ReadsRateChannelsAndSamples) {
  const WavCase& c = GetParam();
  const WavAudio w = ReadWav(Fixture(c.file));
  EXPECT_EQ(w.rate, c.rate);
  ASSERT_EQ(w.channels, c.channels);
  ASSERT_EQ(w.samples[0].size(), 64u);
  for (int ch = 0; ch < c.channels; ++ch) {
    const double sign = ch == 0 ? 1.0 : -1.0;
    EXPECT_NEAR(w.samples[ch][5], sign * 0.5, c.tolerance);
    EXPECT_NEAR(w.samples[ch][6], sign * -0.25, c.tolerance);
    EXPECT_EQ(w.samples[ch][7], 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WavFromOtherTools,
                         ::testing::Values(WavCase{"pcm16_44100.wav", 44100, 1, 1.0 / 32768},
                                           WavCase{"pcm24_48000_stereo.wav", 48000, 2,
                                                   1.0 / 8388608},
                                           WavCase{"float32_48000.wav", 48000, 1, 0.0}));

// A float WAV must read back bit-identical samples together with its rate.
TEST(Wav, FloatFileWrittenReadsBackExactly) {
  test::TempDir dir;
  std::vector<float> x(1000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::exp(-0.01f * i) * std::sin(0.3f * i);
  WriteWavFloat(dir / "ir.wav", x, 24000);
  const WavAudio w = ReadWav(dir / "ir.wav");
  EXPECT_EQ(w.rate, 24000);
  ASSERT_EQ(w.channels, 1);
  EXPECT_EQ(w.samples[0], x);
}

// An empty file, text, and the first 20 bytes of a good file, plus a file that does not exist,
// must each raise InterchangeError specifically.
TEST(Wav, DamagedFilesAreRefusedWithTheirReason) {
  test::TempDir dir;
  const auto good = ReadFileBytes(Fixture("float32_48000.wav"));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}},
                             {"text", {'h', 'e', 'l', 'l', 'o'}},
                             {"header_only", {good.begin(), good.begin() + 20}}};
  for (const Case& c : cases) {
    WriteFileAtomic(dir / c.name, c.bytes);
    EXPECT_THROW(ReadWav(dir / c.name), InterchangeError) << c.name;
  }
  EXPECT_THROW(ReadWav(dir / "missing.wav"), InterchangeError);
}

// 4410 samples at 44100 Hz is 0.1 s, so about 4800 samples at 48000 Hz, within two either way.
// Frequency and the 0.5 level are checked against a sine computed at the new rate, within 2e-3,
// leaving 400 samples out at each end.
TEST(Wav, ResampledSineKeepsFrequencyAndLevel) {
  constexpr int kFrom = 44100, kTo = 48000;
  constexpr double kHz = 1000.0;
  std::vector<float> x(4410);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kHz * i / kFrom));
  const std::vector<float> y = Resample(x, kFrom, kTo);
  EXPECT_NEAR(static_cast<double>(y.size()), 4800.0, 2.0);
  // Away from the ends, where the converter's filter sees the whole signal.
  for (std::size_t i = 400; i + 400 < y.size(); ++i)
    ASSERT_NEAR(y[i], 0.5 * std::sin(2 * std::numbers::pi * kHz * i / kTo), 2e-3) << i;
}

}  // namespace
}  // namespace vorn
