// The linux backend on ALSA's null device, with an ALSA configuration of the test's own.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn::test {
namespace {

TEST(AlsaNull, PlayAndCaptureCycleRunsThroughTheNullDevice) {
  TempDir dir;
  const auto conf = dir / "asound.conf";
  std::ofstream(conf) << "pcm.null {\n  type null\n}\n";
  ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  snd_config_update_free_global();

  HardwareOptions o;
  o.backend = "linux";
  o.alsa_device = "null";
  {
    HardwareSession hw(o);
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

    // The analyser's ways of capturing while the generator loops.
    PlayLoop(n, signal.data());
    std::vector<std::int16_t> synced(2 * 2400, 77);
    // On a real clock the capture starts within a few milliseconds of the boundary; the
    // caller judges the index (a late start gives a small negative one).
    const int d = CaptureSynced(480, 2400, true, synced.data());
    EXPECT_GT(d, -480);
    EXPECT_LT(d, 2400);
    EXPECT_EQ(synced.back(), 0);
    std::vector<std::int16_t> ring(2 * 2 * 512);
    StartContinuous(2 * 512, 48000, true, ring.data());
    const std::int64_t first = ContinuousPosition();
    HardwareSleepMs(30);
    EXPECT_GT(ContinuousPosition(), first);
    StopContinuous();
    StopPlay();
  }
  ::unsetenv("ALSA_CONFIG_PATH");
  snd_config_update_free_global();
}

TEST(AlsaNull, MissingDeviceLeavesTheProgramWithoutHardware) {
  TempDir dir;
  const auto conf = dir / "asound.conf";
  std::ofstream(conf) << "pcm.null {\n  type null\n}\n";
  ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  snd_config_update_free_global();
  HardwareOptions o;
  o.backend = "linux";
  o.alsa_device = "no_such_device";
  {
    HardwareSession hw(o);
    EXPECT_EQ(hw.ErrorCode(), 1);
    EXPECT_TRUE(NoHardware());
    const std::vector<std::int16_t> signal{5, -7, 3};
    std::vector<std::int16_t> capture(6);
    int delay = 1;
    EXPECT_EQ(PlayAndCapture(3, 2, 0, signal.data(), capture.data(), delay), 7);
    EXPECT_EQ(capture[1], -7);
  }
  ::unsetenv("ALSA_CONFIG_PATH");
  snd_config_update_free_global();
}

}  // namespace
}  // namespace vorn::test
