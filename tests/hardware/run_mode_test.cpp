/*
 * Checks that the no-hardware flag starts cleared, that a value set on one thread is seen by
 * another, and that it clears again.
 */
#include "hardware/run_mode.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorn {
namespace {

TEST(RunMode, NoHardwareStartsOffAndIsSeenByOtherThreads) {
  EXPECT_FALSE(NoHardware());
  SetNoHardware(true);
  bool seen = false;
  std::thread([&] { seen = NoHardware(); }).join();
  EXPECT_TRUE(seen);
  SetNoHardware(false);
  EXPECT_FALSE(NoHardware());
}

}  // namespace
}  // namespace vorn
