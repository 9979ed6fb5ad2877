// The analyser on the virtual lab's own board, whose gains are a few percent off the
// nominal design: a 1 V rms tone reads wrong before the level calibration and right after.
#include <gtest/gtest.h>

#include <cmath>

#include "analyser_tone.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/level_calibration.h"
#include "hardware/virtual_lab.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::AnalyserVolts;
using test::PlayOneVoltTone;

TEST(AnalyserOnTheLabBoard, OneVoltReadsOneVoltAfterTheLevelCalibration) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
  VirtualLab* lab = CurrentVirtualLab();
  auto play = [&] {
    PlayOneVoltTone(1);  // 3.16 V full scale
    // What the board really puts out, and what the analyser reads of it.
    const double out = lab->OutputGain() * Board().SignalScale;
    const double read = AnalyserVolts();
    StopGenerator();
    return std::pair{out, read};
  };
  const auto [out_before, read_before] = play();
  // The tone was off by the output's deviation and the reading by the input's.
  EXPECT_GT(std::abs(out_before - 1.0), 0.005);
  EXPECT_GT(std::abs(read_before - 1.0), 0.01);
  EXPECT_GT(std::abs(read_before / out_before - 1.0), 0.01);

  RunLevelCalibration();
  const auto [out, read] = play();
  EXPECT_NEAR(out, 1.0, 0.005);
  EXPECT_NEAR(read, 1.0, 0.005);
}

}  // namespace
}  // namespace vorn
