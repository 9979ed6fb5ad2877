// The linux backend on ALSA's null device, with an ALSA configuration of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "alsa_null_device.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/run_mode.h"

namespace vorn::test {
namespace {

TEST(AlsaNull, PlayAndCaptureCycleRunsThroughTheNullDevice) {
  AlsaNullDevice null_device;
  {
    HardwareSession hw(AlsaNullDevice::Options());
    // A generic interface: only the audio device counts, and it is there.
    ASSERT_EQ(hw.ErrorCode(), 0);
    EXPECT_FALSE(NoHardware());
    EXPECT_FALSE(VirtualLabActive());
    EXPECT_EQ(CurrentRate(), 48000);

    const std::size_t n = 4800;
    std::vector<std::int16_t> signal(n, 1000), capture(2 * n, 77);
    int delay = -1;
    const int peak = PlayAndCapture(n, 2, 0, signal.data(), capture.data(), delay);
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 2047);
    EXPECT_EQ(peak, 0);  // the null device records silence
    std::vector<std::int16_t> block(2 * 480, 77);
    CaptureBlock(480, true, block.data());
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block.back(), 0);

    // The analyser's ways of capturing while the generator loops. The synchronised capture
    // starts at most 250 frames before a period boundary, so the boundary's index is below
    // that (plus the positions' granularity); how late it starts depends on the machine's
    // load, and a late start gives a negative index, which the caller refuses. What always
    // holds: all frames are recorded, and the index is never beyond them.
    PlayLoop(n, signal.data());
    std::vector<std::int16_t> synced(2 * 2400, 77);
    const int d = CaptureSynced(480, 2400, true, synced.data());
    EXPECT_LT(d, 2400);
    EXPECT_EQ(synced.front(), 0);
    EXPECT_EQ(synced.back(), 0);
    std::vector<std::int16_t> ring(2 * 2 * 512);
    StartContinuous(2 * 512, 48000, true, ring.data());
    const std::int64_t first = ContinuousPosition();
    EXPECT_GE(first, 0);
    // The I/O thread moves on however busy the machine is; a bound this long only ends a
    // capture that never runs.
    std::int64_t later = first;
    for (int i = 0; i < 3000 && later <= first; ++i) {
      HardwareSleepMs(10);
      later = ContinuousPosition();
    }
    EXPECT_GT(later, first);
    StopContinuous();
    StopPlay();
  }
}

TEST(AlsaNull, MissingDeviceLeavesTheProgramWithoutHardware) {
  AlsaNullDevice null_device;
  {
    HardwareSession hw(AlsaNullDevice::Options("no_such_device"));
    EXPECT_EQ(hw.ErrorCode(), 1);
    EXPECT_TRUE(NoHardware());
    const std::vector<std::int16_t> signal{5, -7, 3};
    std::vector<std::int16_t> capture(6);
    int delay = 1;
    EXPECT_EQ(PlayAndCapture(3, 2, 0, signal.data(), capture.data(), delay), 7);
    EXPECT_EQ(capture[1], -7);
  }
}

// The generator loops on the streams' own I/O thread while the output level changes on
// this thread: each change rescales the playing buffer in place, under the stream's lock
// (the ThreadSanitizer run of these tests sees a rescale that bypasses it).
TEST(AlsaNull, LevelChangesRescaleTheSignalWhileItLoops) {
  AlsaNullDevice null_device;
  HardwareSession hw(AlsaNullDevice::Options());
  ASSERT_EQ(hw.ErrorCode(), 0);
  // 1000 Hz at 48000: 48 samples a period, sample 12 at the crest.
  PlaySine(1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(GeneratorPlaying());
  auto crest = [] { return static_cast<int>(Signals().play[12]); };
  EXPECT_EQ(crest(), std::lround(32767.0 * Board().SignalScale));
  const std::int64_t start = ActiveBackend().streams->PlaybackPosition();
  for (int round = 0; round < 20; ++round) {
    for (float level : {-20.0f, -6.5f, -40.0f, 0.0f}) {
      const double before = crest(), scale = Board().SignalScale;
      SetOutputLevel(level);
      // The buffer as it stood, times the change of the fine scale, rounded.
      EXPECT_NEAR(crest(), before * Board().SignalScale / scale, 0.5) << level;
      HardwareSleepMs(1);
    }
  }
  EXPECT_GT(ActiveBackend().streams->PlaybackPosition(), start);  // it kept playing
  StopGenerator();
}

}  // namespace
}  // namespace vorn::test
