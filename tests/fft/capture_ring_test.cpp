#include "fft/capture_ring.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(CaptureRing, TakesTheNewestBlockAndSkipsWhenBehindOrIdle) {
  CaptureRing ring;
  ring.Reset(16384);
  ring.Sync(8192);  // first half complete
  struct Step {
    std::uint32_t position;
    bool block;
    std::uint32_t start;
    std::uint32_t count;
  } steps[] = {
      {8192, false, 0, 0},             // nothing new: the pass returns at once
      {9000, true, 9000 - 4096, 808},  // some new frames: the newest 4096
      {13096, true, 9000, 4096},       // exactly N new frames
      {13097 + 4096, false, 0, 4097},  // fell behind: dropped, not queued
      {17500, true, (17500 - 4096) % 16384, 17500 - 17193},
      {100, false, 0, 100u - 17500u - 1u},  // counter restarted: huge, skipped once
      {200, true, (200u - 4096u) % 16384u, 100},
  };
  for (const Step& s : steps) {
    const auto start = ring.Advance(s.position, 4096);
    EXPECT_EQ(start.has_value(), s.block) << s.position;
    if (start) {
      EXPECT_EQ(*start, s.start) << s.position;
    }
    EXPECT_EQ(ring.LastCount(), s.count) << s.position;
  }
}

}  // namespace
}  // namespace vorn
