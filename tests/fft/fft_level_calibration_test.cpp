// The analyser on the virtual lab's own board, whose gains are a few percent off the
// nominal design: a 1 V rms tone reads wrong before the level calibration and right after.
#include <gtest/gtest.h>

#include <cmath>

#include "fft/fft_analyser.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/level_calibration.h"
#include "hardware/virtual_lab.h"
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

TEST(AnalyserOnTheLabBoard, OneVoltReadsOneVoltAfterTheLevelCalibration) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
  VirtualLab* lab = CurrentVirtualLab();
  const float one_volt = static_cast<float>(20.0 * std::log10(1.0 / 0.775));
  auto play = [&] {
    Board().InputRange = 1;  // 3.16 V full scale
    SetInputRange(1);
    Board().OutputLevel = one_volt;
    SetOutputLevel(one_volt);
    PlaySine(1031.25f, 0.0f, 0.0f);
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
