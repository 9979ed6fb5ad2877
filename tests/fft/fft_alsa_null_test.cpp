// The free-running analyser on the linux backend: the capture ring fills on the streams'
// own I/O thread while each pass copies the newest block out of it (the ThreadSanitizer
// run of the acquisition tests covers this path).
#include <gtest/gtest.h>

#include <algorithm>

#include "alsa_null_device.h"
#include "fft/fft_analyser.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(FftOnAlsaNull, FreeRunningPassesReadTheRingWhileItFills) {
  test::AlsaNullDevice null_device;
  test::TempDataRoot root;
  HardwareSession hw(test::AlsaNullDevice::Options());
  ASSERT_EQ(hw.ErrorCode(), 0);
  ASSERT_FALSE(NoHardware());

  FftAnalyser a;
  a.Edited().Size = 512;
  a.Edited().AvgMode = kFftAvgLin;
  a.Edited().TargetAverages = 8;
  ApplyFrequencyRange(a.Edited());
  ASSERT_EQ(a.Edited().FreeRun, 1);
  ASSERT_EQ(a.Edited().IntTrigger, 0);
  a.Start();
  int blocks = 0;
  // Real time: a 512-frame block lasts 10.7 ms; give the whole run a few seconds.
  for (int pass = 0; pass < 2000 && a.IsRunning(); ++pass) {
    blocks += a.ProcessPass() ? 1 : 0;
    HardwareSleepMs(2);
  }
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(a.ShownAverages(), 8);
  // The null device records silence: every bin of both channels is exactly 0.
  for (int ch : {0, 1}) {
    const auto s = a.Averaged(ch);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 0.0f) << ch;
  }
  EXPECT_GE(blocks, 8);
}

}  // namespace
}  // namespace vorn
