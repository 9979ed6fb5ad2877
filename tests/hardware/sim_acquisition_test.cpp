// End-to-end acquisition through the virtual lab: exact loop-back, filter responses, levels.
#include <algorithm>
#include <chrono>
#include <random>

#include "hw_fixture.h"

namespace vorn::test {
namespace {

// Each test picks its device under test with StartLab or builds its own session; UnityLoop sets
// the levels for loop-back.
class Acquisition : public SimLab {};

TEST_F(Acquisition, WireReturnsThePlayedBlockSampleExact) {
  StartLab("wire");
  UnityLoop();
  const std::size_t n = 16384;
  std::vector<std::int16_t> signal(n);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-32767, 32767);
  for (auto& v : signal) v = static_cast<std::int16_t>(d(rng));
  // Modes 0 and 1 each return the random block sample for sample. 300 is the latency these lab
  // sessions report, and 32767 is the largest magnitude that the random samples reach.
  for (int mode : {0, 1}) {
    std::vector<std::int16_t> capture(2 * n, 0);
    int delay = -1;
    const int peak = PlayAndCapture(n, 2, mode, signal.data(), capture.data(), delay);
    EXPECT_EQ(delay, 300);
    EXPECT_TRUE(std::equal(signal.begin(), signal.end(), capture.begin())) << "mode " << mode;
    EXPECT_EQ(peak, 32767);
  }
}

TEST_F(Acquisition, BalancedModeOfAWireIsSilent) {
  StartLab("wire");
  UnityLoop();
  const auto signal = Sine(4800, 10, 20000);
  std::vector<std::int16_t> capture(2 * signal.size());
  int delay = 0;
  // A peak of 0 means the two channels cancel sample for sample in the difference mode.
  EXPECT_EQ(PlayAndCapture(signal.size(), 2, 2, signal.data(), capture.data(), delay), 0);
}

TEST_F(Acquisition, LatencyFollowsTheLabSetting) {
  HardwareOptions o;
  o.backend = "sim";
  o.noise = 0;
  o.latency = 1234;
  // The ideal board leaves the samples unchanged, so only the delay follows the latency option.
  o.ideal_board = true;
  HardwareSession hw(o);
  UnityLoop();
  const auto signal = Sine(4096, 3, 12000);
  std::vector<std::int16_t> capture(2 * signal.size());
  int delay = 0;
  PlayAndCapture(signal.size(), 2, 0, signal.data(), capture.data(), delay);
  EXPECT_EQ(delay, 1234);
  EXPECT_TRUE(std::equal(signal.begin(), signal.end(), capture.begin()));
}

TEST_F(Acquisition, FirstOrderLowpassIsThreeDbDownAtItsCorner) {
  StartLab("lowpass1:fc=1000");
  UnityLoop();
  const std::size_t n = 4800;  // 100 periods of 1 kHz at 48000
  // 100 periods in 4800 samples put the 1 kHz tone exactly on bin 100. -3.0103 dB is 20
  // log10(1/sqrt 2), the response of a first-order lowpass at its corner.
  const auto signal = Sine(n, 100, 16000);
  std::vector<std::int16_t> capture(2 * n);
  int delay = 0;
  PlayAndCapture(n, 2, 0, signal.data(), capture.data(), delay);
  const double db =
      20 * std::log10(std::abs(Bin(capture.data(), n, 100)) / std::abs(Bin(signal.data(), n, 100)));
  EXPECT_NEAR(db, -3.0103, 0.05);
  EXPECT_NEAR(std::abs(lab_->OutputGain()), 0.1, 1e-12);
}

TEST_F(Acquisition, ZeroDbuReadsItsVoltageOnRangeZero) {
  StartLab("wire");
  Board().InputRange = 0;
  SetInputRange(0);
  SetOutputLevel(0.0f);
  const std::size_t n = 4800;
  const auto signal = Sine(n, 100, Board().SignalScale * 32767.0);
  std::vector<std::int16_t> capture(2 * n);
  int delay = 0;
  PlayAndCapture(n, 2, 0, signal.data(), capture.data(), delay);
  // A sine of peak s (samples) is s / (32767 G) volts rms.
  const double volts = std::abs(Bin(capture.data(), n, 100)) / (32767.0 * Board().RangeGain[4]);
  EXPECT_NEAR(volts, 0.775, 0.775 * 0.01);
}

TEST_F(Acquisition, ResistorSitsInTheInternalDivider) {
  StartLab("resistor:r=100");
  UnityLoop();
  const std::size_t n = 4800;
  const auto signal = Sine(n, 25, 20000);
  std::vector<std::int16_t> a(2 * n), b(2 * n);
  int delay = 0;
  PlayAndCapture(n, 2, 0, signal.data(), a.data(), delay);
  PlayAndCapture(n, 2, 1, signal.data(), b.data(), delay);
  const double ratio = std::abs(Bin(a.data(), n, 25)) / std::abs(Bin(b.data(), n, 25));
  // Channel A over channel B gives ratio = R / (R + kDividerOhms), and solving for R gives
  // kDividerOhms * ratio / (1 - ratio), which must recover 100 ohms.
  EXPECT_NEAR(ratio, 100.0 / (100.0 + kDividerOhms), 2e-4);
  // Impedance from the two channels as the measurements compute it.
  EXPECT_NEAR(kDividerOhms * ratio / (1 - ratio), 100.0, 0.1);
}

TEST_F(Acquisition, InputClipsAtFullScale) {
  StartLab("wire");
  SetPlaybackAttenuation(0);
  SetOutputPad(false);  // the output is ~9.8 dB above range 0's full scale
  Board().InputRange = 0;
  SetInputRange(0);
  const auto signal = Sine(4800, 10, 30000);
  std::vector<std::int16_t> capture(2 * signal.size());
  int delay = 0;
  // A peak of 32768 is the magnitude of -32768, so the input is clipped at full negative scale.
  EXPECT_EQ(PlayAndCapture(signal.size(), 2, 0, signal.data(), capture.data(), delay), 32768);
}

TEST_F(Acquisition, CaptureSyncedReturnsTheIndexOfThePeriodStart) {
  StartLab("wire");
  UnityLoop();
  const std::size_t period = 480;
  const auto signal = Sine(period, 1, 25000);
  PlayLoop(period, signal.data());
  HardwareSleepMs(37);
  std::vector<std::int16_t> buf(2 * 4800);
  // The 37 ms wait leaves the tone at an arbitrary phase. d is where a period starts, and it must
  // leave at least one whole period after it, so every channel A sample from d on equals signal[i
  // % period].
  const int d = CaptureSynced(period, 4800, true, buf.data());
  StopPlay();
  ASSERT_GE(d, 0);
  ASSERT_LT(d, 4800 - static_cast<int>(period));
  for (std::size_t i = 0; i + d < 4800; ++i) ASSERT_EQ(buf[2 * (i + d)], signal[i % period]) << i;
}

TEST_F(Acquisition, ContinuousCaptureFillsTheHalvesInTurn) {
  StartLab("wire");
  UnityLoop();
  const std::size_t period = 1000;
  const auto signal = Sine(period, 3, 20000);
  PlayLoop(period, signal.data());
  const int half_frames = 1024;
  std::vector<std::int16_t> ring(2 * 2 * half_frames);
  // The ring holds two halves of 1024 frames, and -1 means that neither half has been filled yet.
  StartContinuous(2 * half_frames, 48000, true, ring.data());
  EXPECT_EQ(ContinuousHalfFilled(), -1);
  HardwareSleepMs(30);  // 1440 frames
  const std::int64_t pos = ContinuousPosition();
  EXPECT_GE(pos, 1440);
  // 1440 frames are more than 1024, so half 0 is full. After the next 20 ms, about 2400 frames
  // have passed the 2048 mark, so half 1 is full too.
  EXPECT_EQ(ContinuousHalfFilled(), 0);
  HardwareSleepMs(20);
  EXPECT_EQ(ContinuousHalfFilled(), 1);
  const std::int64_t now = ContinuousPosition();
  StopContinuous();
  StopPlay();
  // Frames lag the output by the latency; compare the most recent full ring.
  const auto ring_frames = static_cast<std::int64_t>(2 * half_frames);
  // Frame j sits at ring index j mod 2048 and holds the sample played 300 frames earlier. Frames
  // before playback started hold silence.
  for (std::int64_t j = now - ring_frames; j < now; ++j) {
    const std::int64_t k = j - 300;  // the played sample in that frame
    const std::int16_t want = k < 0 ? 0 : signal[static_cast<std::size_t>(k) % period];
    ASSERT_EQ(ring[2 * (j % ring_frames)], want) << j;
  }
}

TEST_F(Acquisition, RewritingThePlayingBufferChangesTheSound) {
  StartLab("wire");
  UnityLoop();
  std::vector<std::int16_t> tone = Sine(512, 11, 10000);
  PlayLoop(tone.size(), tone.data());
  std::vector<std::int16_t> block(2 * 512);
  // Playback reads the buffer while it plays, so doubling it after PlayLoop lifts bin 11 from
  // 10000 to 20000.
  for (auto& v : tone) v = static_cast<std::int16_t>(v * 2);
  HardwareSleepMs(50);
  OpenInputMono(48000);
  CaptureBlock(512, false, block.data());
  StopPlay();
  EXPECT_NEAR(std::abs(Bin(block.data(), 512, 11)), 20000, 2);
}

TEST_F(Acquisition, ReallocatingTheSignalBuffersStopsTheirStreams) {
  StartLab("wire");
  UnityLoop();
  AllocSignalBuffers(480);
  SignalBuffers& sb = Signals();
  const auto tone = Sine(480, 1, 20000);
  std::copy(tone.begin(), tone.end(), sb.play.begin());
  PlayLoop(480, sb.play.data());
  StartContinuous(2 * 512, 48000, true, sb.capture.data());
  // The reallocation stops the streams that use the old buffers. The block is pre-filled with 1
  // and must come back all 0, which shows that playback stopped and nothing came from the old
  // memory.
  AllocSignalBuffers(1 << 16);  // the old memory is gone: nothing may use it any more
  EXPECT_FALSE(ContinuousRunning());
  HardwareSleepMs(20);  // time passes without touching the freed buffers
  std::vector<std::int16_t> block(2 * 256, 1);
  CaptureBlock(256, true, block.data());
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t v) { return v == 0; }));
  FreeSignalBuffers();
}

TEST_F(Acquisition, BlockCaptureTakesTheLayoutOfTheBuffer) {
  StartLab("wire");
  UnityLoop();
  const auto tone = Sine(480, 1, 20000);
  PlayLoop(tone.size(), tone.data());
  HardwareSleepMs(20);  // past the output latency
  OpenInputStereo(48000);
  std::vector<std::int16_t> mono(4800);  // room for mono samples only
  // With false, only channel A samples are written, 4800 of them, into a buffer sized for mono.
  // The 480-sample tone is 100 Hz, so 4800 samples hold 10 periods on bin 10.
  CaptureBlock(mono.size(), false, mono.data());
  std::vector<std::int16_t> stereo(2 * 4800);
  CaptureBlock(4800, true, stereo.data());
  StopPlay();
  // Both hold whole periods of the tone on channel A (the phase depends on the start).
  EXPECT_NEAR(std::abs(Bin(mono.data(), mono.size(), 10)), 20000, 2);
  std::vector<std::int16_t> a(4800);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = stereo[2 * i];
  EXPECT_NEAR(std::abs(Bin(a.data(), a.size(), 10)), 20000, 2);
}

TEST_F(Acquisition, BusyWaitingStillSeesTimePass) {
  StartLab("wire");
  std::vector<std::int16_t> ring(2 * 2 * 1024);
  StartContinuous(2 * 1024, 48000, true, ring.data());
  long reads = 0;
  while (ContinuousPosition() < 4800 && reads < 10'000'000) ++reads;
  StopContinuous();
  EXPECT_LT(reads, 10'000'000);
}

TEST_F(Acquisition, NoiseHasItsLevelAndRepeatsExactly) {
  auto capture = [] {
    HardwareOptions o;
    o.backend = "sim";
    o.noise = 1e-3;  // volts rms at each input
    HardwareSession hw(o);
    std::vector<std::int16_t> silence(48000, 0), cap(2 * 48000);
    int delay = 0;
    PlayAndCapture(silence.size(), 1, 0, silence.data(), cap.data(), delay);
    cap.resize(silence.size());
    return cap;
  };
  // Two sessions with the same options give identical noise.
  const auto a = capture();
  const auto b = capture();
  EXPECT_EQ(a, b);
  double sum = 0;
  for (std::int16_t v : a) sum += static_cast<double>(v) * v;
  // Range 0: a sample value s is s * sqrt(2) / 32767 volts, so 1 mV rms is 23.17 rms.
  const double expected = 1e-3 * 32767 / std::numbers::sqrt2;
  EXPECT_NEAR(std::sqrt(sum / a.size()), expected, expected * 0.03);
}

TEST_F(Acquisition, WithoutHardwareTheSignalComesBack) {
  HardwareOptions o;
  o.backend = "none";
  HardwareSession hw(o);
  // With no backend the session reports this error code. The signal still comes back unchanged,
  // with delay 0, a peak equal to its amplitude of 1234, and a rate of 48000.
  EXPECT_EQ(hw.ErrorCode(), 1 + 2 + 16);
  EXPECT_TRUE(NoHardware());
  EXPECT_FALSE(VirtualLabActive());
  const auto signal = Sine(1000, 3, 1234);
  std::vector<std::int16_t> capture(2000, 0);
  int delay = 99;
  EXPECT_EQ(PlayAndCapture(1000, 2, 0, signal.data(), capture.data(), delay), 1234);
  EXPECT_EQ(delay, 0);
  EXPECT_TRUE(std::equal(signal.begin(), signal.end(), capture.begin()));
  EXPECT_EQ(CurrentRate(), 48000);
}

// Paced, the lab's clock keeps a board's pace: a wait and a capture take at least the real
// time they stand for (unpaced, as every other test here runs it, it runs ahead).
TEST_F(Acquisition, PacedLabTakesTheRealTimeOfItsSignal) {
  {
    Board().InputRange = 0;
    HardwareOptions o;
    o.backend = "sim";
    o.noise = 0;
    o.paced = true;
    HardwareSession hw(o);
    UnityLoop();
    const auto start = std::chrono::steady_clock::now();
    // 150 ms of waiting plus 9600 frames at 48000 (200 ms) make 350 ms of board time, and at least
    // 330 ms of real time must pass.
    HardwareSleepMs(150);
    std::vector<std::int16_t> block(2 * 9600);
    CaptureBlock(9600, true, block.data());  // 200 ms at 48000
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 330.0);
  }
}

}  // namespace
}  // namespace vorn::test
