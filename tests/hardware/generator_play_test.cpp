#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generator_signals.h"
#include "hardware/signal_file.h"
#include "test_support.h"

namespace vorn {
namespace {

std::vector<std::int16_t> Loaded() {
  const SignalBuffers& sb = Signals();
  return {sb.play.begin(), sb.play.begin() + static_cast<std::ptrdiff_t>(sb.play_length)};
}

class GeneratorPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    GeneratorSettings() = GeneratorState{};
    Board().SignalScale = 0.5f;
    Board().AppliedScale = 1.0f;
    SetGeneratorListener([this](bool playing) { events.push_back(playing); });
  }
  void TearDown() override {
    StopGenerator();
    SetGeneratorListener(nullptr);
    Board().SignalScale = 0.775f;
  }
  std::vector<bool> events;
};

TEST_F(GeneratorPlay, BurstIsBuiltAtTheOutputScale) {
  PlaySine(1000.0f, 10.0f, 90.0f);
  EXPECT_TRUE(GeneratorPlaying());
  EXPECT_EQ(events, std::vector<bool>{true});
  const auto x = Loaded();
  ASSERT_EQ(x.size(), 4800u);
  // 10 ms of 1000 Hz at 48 kHz: 480 samples of round(sin(2 pi i / 48) x 0.5 x 32767), ties
  // to even (the crest 16383.5 becomes 16384), then 90 ms of silence.
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double tone =
        i < 480 ? std::nearbyint(std::sin(2.0 * std::numbers::pi * i / 48.0) * 0.5 * 32767.0) : 0.0;
    ASSERT_EQ(x[i], tone) << i;
  }
  EXPECT_EQ(x[12], 16384);
  EXPECT_EQ(x[36], -16384);
  EXPECT_EQ(Board().AppliedScale, 0.5f);
  const GeneratorState& s = GeneratorSettings();
  EXPECT_EQ(s.Kind, SignalKind::Sine);
  EXPECT_EQ(s.Frequency, 1000.0f);
  EXPECT_EQ(s.TimeOn, 10.0f);
  EXPECT_EQ(s.TimeOff, 90.0f);
}

TEST_F(GeneratorPlay, BurstBeyond682msPlaysAContinuousSine) {
  PlaySine(1000.0f, 600.0f, 83.0f);
  EXPECT_EQ(Loaded().size(), 48u);
  EXPECT_EQ(GeneratorSettings().TimeOn, 0.0f);
  EXPECT_EQ(GeneratorSettings().TimeOff, 0.0f);
}

// 1000 and 2000 Hz play as 342 and 683 steps of 48000 / 16384 Hz over a 16384-sample
// loop, at 40 % and 20 % of full scale times the output scale 0.5.
std::vector<std::int16_t> ExpectedTwoTone() {
  std::vector<std::int16_t> x(16384);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / 16384.0;
    x[i] = static_cast<std::int16_t>(std::nearbyint(0.5 * 0.4 * 32767.0 * std::sin(342 * t) +
                                                    0.5 * 0.2 * 32767.0 * std::sin(683 * t)));
  }
  return x;
}

// Samples may differ by one count where single precision rounds the other way.
void ExpectNear(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1) << i;
}

TEST_F(GeneratorPlay, TwoTonesAndRestart) {
  PlayTwoTone(1000.0f, 2000.0f, 40.0f, 20.0f);
  ExpectNear(Loaded(), ExpectedTwoTone());
  StopGenerator();
  EXPECT_FALSE(GeneratorPlaying());
  StopGenerator();  // nothing plays: no second notice
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  RestartGenerator();
  EXPECT_TRUE(GeneratorPlaying());
  ExpectNear(Loaded(), ExpectedTwoTone());
}

TEST_F(GeneratorPlay, MlsPlaysOnePeriodScaled) {
  PlayMls(4096);
  const auto x = Loaded();
  ASSERT_EQ(x.size(), 4095u);
  // The register starts with only bit 11 set: eleven chips of +17110, then the first
  // -17110, each at half scale. One period of an order-12 sequence holds 2048 ones
  // (negative chips) and 2047 zeros.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i)], 8555) << i;
  EXPECT_EQ(x[11], -8555);
  EXPECT_EQ(std::count(x.begin(), x.end(), std::int16_t{-8555}), 2048);
  EXPECT_EQ(std::count(x.begin(), x.end(), std::int16_t{8555}), 2047);
  EXPECT_EQ(GeneratorSettings().MlsSize, 4096);
  EXPECT_EQ(GeneratorSettings().Kind, SignalKind::Mls);

  PlayMls(1000);  // not a generator size
  EXPECT_FALSE(GeneratorPlaying());
}

TEST_F(GeneratorPlay, FilePlaysItsFirst32767SamplesScaled) {
  test::TempDir dir;
  std::vector<std::int16_t> samples(50000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(i % 2001 - 1000);
  WriteSignalFile(dir / "long.sig", samples);  // 100000 bytes
  Board().SignalScale = 1.0f;
  PlayFile((dir / "long.sig").string());
  auto x = Loaded();
  ASSERT_EQ(x.size(), 32767u);
  EXPECT_TRUE(std::equal(x.begin(), x.end(), samples.begin()));
  EXPECT_EQ(GeneratorSettings().FilePath, (dir / "long.sig").string());

  Board().SignalScale = 0.25f;
  RestartGenerator();
  x = Loaded();
  EXPECT_EQ(x[0], -250);  // -1000 * 0.25
  EXPECT_EQ(x[2], -250);  // -998 * 0.25 = -249.5 rounds to the even -250
  EXPECT_EQ(x[6], -248);  // -994 * 0.25 = -248.5 rounds to the even -248

  PlayFile((dir / "missing.sig").string());
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(GeneratorSettings().Kind, SignalKind::File);
}

TEST_F(GeneratorPlay, UnplayableSignalsLeaveTheOutputStopped) {
  PlaySine(1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(GeneratorPlaying());
  PlaySine(0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(Signals().play_length, 0u);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));

  // A block read from a file written while nothing played names no kind: no restart.
  GeneratorSettings().Kind = static_cast<SignalKind>(0);
  RestartGenerator();
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(GeneratorPlay, EditUsesTheInstalledForm) {
  EXPECT_FALSE(EditGeneratorSettings(SignalKind::Sine));
  SignalKind shown{};
  SetGeneratorForm([&](SignalKind k, GeneratorState& s) {
    shown = k;
    s.Frequency = 440.0f;
    return true;
  });
  EXPECT_TRUE(EditGeneratorSettings(SignalKind::TwoTone));
  EXPECT_EQ(shown, SignalKind::TwoTone);
  EXPECT_EQ(GeneratorSettings().Frequency, 440.0f);
  SetGeneratorForm(nullptr);
}

// The analyser's conversion: a sample value s is s*sqrt(2)/(32767*G) volts.
double VoltsRms(const std::vector<std::int16_t>& stereo, std::size_t first_frame) {
  double sum = 0.0;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t i = first_frame; i < frames; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
  const double rms = std::sqrt(sum / static_cast<double>(frames - first_frame));
  return rms * std::sqrt(2.0) / (32767.0 * Board().RangeGain[Board().InputRange + 4]);
}

TEST(GeneratorVirtualLab, LevelFollowsTheOutputLevelWithoutRestart) {
  test::TempDataRoot root;
  HardwareOptions o;
  o.backend = "sim";
  o.dut = "wire";
  o.noise = 0.0;
  HardwareSession session(o);
  ASSERT_TRUE(VirtualLabActive());
  Board().InputRange = 1;  // 3.16 V rms full scale: room for +6 dBu
  SetInputRange(Board().InputRange);
  Board().OutputLevel = 0.0f;
  SetOutputLevel(Board().OutputLevel);
  OpenOutput(48000);
  OpenInputStereo(48000);

  PlaySine(1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(GeneratorPlaying());
  const std::int16_t* buffer = Signals().play.data();
  // 200 ms captured; the last 100 ms (100 whole periods) are measured.
  std::vector<std::int16_t> capture(2 * 9600);
  CaptureBlock(9600, true, capture.data());
  EXPECT_NEAR(VoltsRms(capture, 4800), 0.775, 0.775 * 0.01);

  Board().OutputLevel = 6.0f;
  SetOutputLevel(Board().OutputLevel);
  EXPECT_TRUE(GeneratorPlaying());
  EXPECT_EQ(Signals().play.data(), buffer);  // the same loop, rescaled in place
  CaptureBlock(9600, true, capture.data());
  EXPECT_NEAR(VoltsRms(capture, 4800), 1.546, 1.546 * 0.01);
  StopGenerator();
}

}  // namespace
}  // namespace vorn
