// The analyser on the virtual lab's generic audio interface, whose gains the program does
// not know: a 1 V rms tone reads wrong (and the levels say they are not calibrated) until
// the interface's calibration with the loop cable and the voltmeter, and right after.
#include <gtest/gtest.h>

#include <cmath>

#include "analyser_tone.h"
#include "files/setup_file.h"
#include "generic_lab_support.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::AnalyserVolts;
using test::PlayOneVoltTone;

TEST(AnalyserOnAGenericInterface, OneVoltReadsOneVoltAfterItsCalibration) {
  test::TempDataRoot root;
  GeneralSetup() = SetupRecord{};
  HardwareSession hw(test::InterfaceLab());
  GenericLab* lab = CurrentGenericLab();
  auto play = [&] {
    PlayOneVoltTone(0);
    const double out = lab->OutputVolts(Board().SignalScale);
    const double read = AnalyserVolts();
    StopGenerator();
    return std::pair{out, read};
  };
  EXPECT_TRUE(LevelsUncalibrated());
  const auto [out_before, read_before] = play();
  EXPECT_GT(std::abs(out_before - 1.0), 0.05);
  EXPECT_GT(std::abs(read_before / out_before - 1.0), 0.05);

  RunLevelCalibration(test::UserAtTheBench());
  EXPECT_FALSE(LevelsUncalibrated());
  const auto [out, read] = play();
  EXPECT_NEAR(out, 1.0, 0.005);
  EXPECT_NEAR(read, 1.0, 0.005);
  GeneralSetup() = SetupRecord{};
}

}  // namespace
}  // namespace vorn
