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
