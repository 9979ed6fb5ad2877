// The analyser on the virtual lab's generic audio interface, whose gains the program does
// not know: a 1 V rms tone reads wrong (and the levels say they are not calibrated) until
// the interface's calibration with the loop cable and the voltmeter, and right after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "analyser_tone.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "generic_lab_support.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "test_support.h"

namespace vorn {
namespace {

// A linear average of `averages` rectangular blocks of 4096, a pass after every `step` of a
// block's duration, until the run ends (at most `passes` passes).
void RunRectangular(FftAnalyser& a, int averages, double step, int passes) {
  a.Edited().Window = kFftRectangular;
  a.Edited().AvgMode = kFftAvgLin;
  a.Edited().TargetAverages = averages;
  a.Edited().Size = 4096;
  ApplyFrequencyRange(a.Edited());
  a.Start();
  for (int pass = 0; pass < passes && a.IsRunning(); ++pass) {
    ActiveBackend().clock->SleepMs(step * 1000.0 * 4096 / 48000);
    a.ProcessPass();
  }
}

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

// Overruns lose frames of the free-running capture (480 each on this interface): the block
// around one would join two pieces of the tone, so it is dropped, counted, and the analyser
// goes on with the first whole block after it; the average holds the tone on its bin and
// nothing of the jump beside it. Overruns closer together than a block leave nothing whole
// to analyse: the run ends with the message that samples were lost.
TEST(AnalyserOnAGenericInterface, BlocksAroundAnOverrunAreDroppedAndCounted) {
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  struct Case {
    const char* interface;
    bool completes;
  };
  for (const Case& c : {Case{"generic:xruns=12000", true}, Case{"generic:xruns=3000", false}}) {
    SCOPED_TRACE(c.interface);
    HardwareSession hw(test::InterfaceLab("wire", c.interface));
    Board().InputRange = 0;
    SetInputRange(0);
    PlaySine(1031.25f, 0.0f, 0.0f);
    FftAnalyser a;
    dialogs.Clear();
    RunRectangular(a, 24, 0.3, 400);
    StopGenerator();
    EXPECT_FALSE(a.IsRunning());
    ASSERT_GE(CurrentGenericLab()->Xruns(), 2u);
    if (!c.completes) {
      EXPECT_EQ(a.Failure(), kStreamGapText);
      ASSERT_EQ(dialogs.Messages().size(), 1u);
      EXPECT_EQ(dialogs.Messages()[0].text, kStreamGapText);
      continue;
    }
    EXPECT_TRUE(a.Failure().empty()) << a.Failure();
    EXPECT_EQ(a.Running().AverageCount, 24);
    // Each overrun dropped the one block around it.
    EXPECT_EQ(a.DroppedBlocks(), CurrentGenericLab()->Xruns());
    const std::span<const float> avg = a.Averaged(0);
    const double tone = 10.0 * std::log10(avg[88]);
    double beside = -300.0;
    for (std::size_t k = 8; k < 1800; ++k)
      if (k < 80 || k > 96) beside = std::max(beside, 10.0 * std::log10(avg[k] + 1e-30));
    EXPECT_LT(beside, tone - 90.0) << "the tone spread: a block joined two pieces of it";
  }
}

}  // namespace
}  // namespace vorn
