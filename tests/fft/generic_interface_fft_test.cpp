// The analyser on the virtual lab's generic audio interface, whose gains the program does
// not know: a 1 V rms tone reads wrong (and the levels say they are not calibrated) until
// the interface's calibration with the loop cable and the voltmeter, and right after.
#include <gtest/gtest.h>

#include <cmath>

#include "fft/fft_analyser.h"
#include "files/setup_file.h"
#include "generic_lab_support.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "test_support.h"

namespace vorn {
namespace {

// The analyser's reading of the tone's bin, volts rms, one rectangular block of 4096.
double AnalyserVolts() {
  FftAnalyser a;
  a.Edited().Window = kFftRectangular;
  a.Edited().AvgMode = kFftAvgLin;
  a.Edited().TargetAverages = 1;
  a.Edited().Size = 4096;
  ApplyFrequencyRange(a.Edited());
  a.Start();
  for (int pass = 0; pass < 100 && a.IsRunning(); ++pass) {
    ActiveBackend().clock->SleepMs(0.9 * 1000.0 * 4096 / 48000);
    a.ProcessPass();
  }
  return std::sqrt(a.Shown(0)[88]);  // 1031.25 Hz
}

TEST(AnalyserOnAGenericInterface, OneVoltReadsOneVoltAfterItsCalibration) {
  test::TempDataRoot root;
  GeneralSetup() = SetupRecord{};
  HardwareSession hw(test::InterfaceLab());
  GenericLab* lab = CurrentGenericLab();
  const float one_volt = static_cast<float>(20.0 * std::log10(1.0 / 0.775));
  auto play = [&] {
    Board().InputRange = 0;
    SetInputRange(0);
    Board().OutputLevel = one_volt;
    SetOutputLevel(one_volt);
    PlaySine(1031.25f, 0.0f, 0.0f);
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
