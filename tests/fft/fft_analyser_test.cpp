#include "fft/fft_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/levels.h"
#include "core/transform_buffers.h"
#include "fft/meter_readings.h"
#include "files/user_dialogs.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn {
namespace {

// The virtual lab with the generator's default sine (1031.25 Hz) at 0 dBu into a wire, on
// an ideal board.
class AnalyserLab : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ideal board: the analyser's arithmetic is checked against exact levels.
    hw_ = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "wire", .noise = 0, .ideal_board = true});
    ASSERT_FALSE(NoHardware());
    Board().OutputLevel = 0.0f;
    SetOutputLevel(0.0f);
    PlaySine(1031.25f, 0.0f, 0.0f);
    ASSERT_TRUE(GeneratorPlaying());
  }
  void TearDown() override {
    StopGenerator();
    hw_.reset();
  }

  // Lets `blocks` block durations of simulated time pass.
  static void Wait(const FftAnalyser& a, double blocks) {
    ActiveBackend().clock->SleepMs(blocks * 1000.0 * a.Running().Size / a.Running().Rate);
  }
  // Runs passes, each after most of a block's duration, until the analyser stops by itself
  // or `analysed` blocks were taken.
  int Run(FftAnalyser& a, int analysed) {
    int blocks = 0;
    for (int pass = 0; pass < 1000 && a.IsRunning() && blocks < analysed; ++pass) {
      Wait(a, 0.9);
      blocks += a.ProcessPass();
    }
    return blocks;
  }

  test::TempDataRoot root_;
  std::unique_ptr<HardwareSession> hw_;
};

TFFTSettings Config(std::uint8_t window, std::uint8_t axis, std::uint8_t mode, int target) {
  TFFTSettings s;
  s.Window = window;
  s.Axis = axis;
  s.AvgMode = mode;
  s.TargetAverages = target;
  ApplyFrequencyRange(s);
  return s;
}

TEST_F(AnalyserLab, SineOnABinCentreReadsItsRmsVoltage) {
  for (std::uint32_t n : {512u, 4096u, 65536u}) {
    FftAnalyser a;
    a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
    a.Edited().Size = n;
    ApplyFrequencyRange(a.Edited());
    a.Start();
    EXPECT_EQ(Run(a, 5), 1) << n;
    EXPECT_FALSE(a.IsRunning());
    const std::size_t bin = 88u * n / 4096u;
    EXPECT_NEAR(test::PowerDb(a.Shown(0)[bin]), -2.214, 0.05) << n;
    // dBu on the curve: 0.00 at the point nearest the tone.
    a.SetUnit(kFftDbu);
    const auto& c = a.Curve(1);
    float best = -300.0f;
    for (float v : c.Points) best = std::max(best, v);
    EXPECT_NEAR(best, 0.0, 0.05) << n;
  }
}

TEST_F(AnalyserLab, HanningThirdOctaveBandHoldsTheWholeTone) {
  FftAnalyser a;
  a.Edited() = Config(kFftHanning, kFftAxisThird, kFftAvgLin, 1);
  a.Start();
  Run(a, 5);
  const auto& c = a.Curve(1);
  const double f1 = a.Running().StartFreq, f2 = a.Running().StopFreq;
  int inside = 0;
  for (int j = 0; j < 2048; ++j) {
    const double f = f1 * std::pow(f2 / f1, j / 2048.0);
    if (f > 893.0 && f < 1120.0) {
      ++inside;
      ASSERT_NEAR(c.Points[j], -2.214, 0.1) << f;
    } else if (f < 889.0 || f > 1124.0) {
      ASSERT_LT(c.Points[j], -60.0f) << f;
    }
  }
  EXPECT_GT(inside, 60);
}

// Mean-square voltage of the generator's sine at `dbu` in its bin.
double Power(double dbu) {
  const double v = 0.775 * std::pow(10.0, dbu / 20.0);
  return v * v;
}

TEST_F(AnalyserLab, LinearAveragingStopsAtTheTargetAndContinueExtendsTheMean) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 10);
  a.Start();
  EXPECT_EQ(Run(a, 1000), 10);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(a.ShownAverages(), 10);
  EXPECT_NEAR(a.Averaged(0)[88] / Power(0.0), 1.0, 0.005);
  // Ten more blocks at -20 dBu: the mean of all twenty.
  Board().OutputLevel = -20.0f;
  SetOutputLevel(-20.0f);
  a.continue_on = true;
  a.Start();
  EXPECT_EQ(a.Running().AverageCount, 11);
  EXPECT_EQ(Run(a, 1000), 10);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(a.ShownAverages(), 20);
  EXPECT_NEAR(a.Averaged(0)[88] / ((Power(0.0) + Power(-20.0)) / 2.0), 1.0, 0.005);
  // Without Continue a new measurement starts from one.
  a.continue_on = false;
  a.Start();
  EXPECT_EQ(Run(a, 1000), 10);
  EXPECT_NEAR(a.Averaged(0)[88] / Power(-20.0), 1.0, 0.005);
}

TEST_F(AnalyserLab, ExponentialAveragingIsTheExactMeanUpToTheTargetThenWeightsOneInT) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgExp, 4);
  a.Start();
  EXPECT_EQ(Run(a, 4), 4);
  EXPECT_TRUE(a.IsRunning());
  EXPECT_EQ(a.ShownAverages(), 4);
  a.Stop();
  // Block 5 (Continue, at -20 dBu) enters with weight 1/4, and the run never stops itself.
  Board().OutputLevel = -20.0f;
  SetOutputLevel(-20.0f);
  a.continue_on = true;
  a.Start();
  EXPECT_EQ(Run(a, 1), 1);
  EXPECT_NEAR(a.Averaged(0)[88] / (0.75 * Power(0.0) + 0.25 * Power(-20.0)), 1.0, 0.005);
  EXPECT_EQ(Run(a, 20), 20);
  EXPECT_TRUE(a.IsRunning());
  EXPECT_EQ(a.ShownAverages(), 4);
  a.Stop();
}

TEST_F(AnalyserLab, DifferenceOfIdenticalInputsShowsOnlyTheFloor) {
  // Channel B reads the generator and channel A the wire's output: the same signal.
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Edited().Channel = kFftChAminusB;
  a.Start();
  Run(a, 5);
  const auto& c = a.Curve(1);
  for (float v : c.Points) ASSERT_LT(v, -175.0f);
}

TEST_F(AnalyserLab, BothChannelsFillBothGraphs) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Edited().Channel = kFftChAB;
  a.Start();
  Run(a, 5);
  EXPECT_TRUE(a.SecondGraphShown());
  EXPECT_NEAR(a.CurveMax(1), -2.214, 0.05);
  EXPECT_NEAR(a.CurveMax(2), -2.214, 0.05);
  EXPECT_NEAR(test::PowerDb(a.Shown(1)[88]), -2.214, 0.05);
}

TEST_F(AnalyserLab, TimeDataShowsTheSineInVolts) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Edited().TimeData = 1;
  a.Edited().Graph2Top = 2.0f;  // trigger level 0.4 V
  a.Start();
  EXPECT_EQ(a.Edited().Graph2XStop, 20.0f);
  Run(a, 5);
  const auto& c = a.Curve(2);
  EXPECT_EQ(c.XKind, kXLin);
  EXPECT_NEAR(c.LastX, 20.0f, 1e-4);
  float peak = 0.0f;
  for (float v : c.Points) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.775 * std::sqrt(2.0), 0.01);
  // The software trigger starts the trace on a rising crossing of 0.4 V.
  EXPECT_GT(c.Points[0], 0.3f);
  EXPECT_LT(c.Points[0], 0.6f);
  EXPECT_GT(c.Points[5], c.Points[0]);
  EXPECT_EQ(a.Edited().Graph2Top, 2.0f);
}

TEST_F(AnalyserLab, MaxHoldKeepsTheHighestValueAndAFreshStartClearsIt) {
  // Narrow band holds the spectrum; octave bands hold the display values.
  for (std::uint8_t axis : {kFftAxisLog, kFftAxisThird}) {
    Board().OutputLevel = 0.0f;
    SetOutputLevel(0.0f);
    FftAnalyser a;
    a.Edited() = Config(kFftHanning, axis, kFftAvgExp, 1);
    a.hold_max = true;
    a.SetHold(true);
    a.Start();
    Run(a, 2);
    const float loud = a.Shown(0)[88];
    const float loud_max = a.CurveMax(1);
    Board().OutputLevel = -20.0f;
    SetOutputLevel(-20.0f);
    Run(a, 3);
    const double quiet = axis == kFftAxisLog ? -22.214 + 20 * std::log10(0.5 * 1.6333) : -22.214;
    if (axis == kFftAxisLog) {
      EXPECT_EQ(a.Shown(0)[88], loud);
    }
    EXPECT_NEAR(a.CurveMax(1), loud_max, 1e-4) << int(axis);
    EXPECT_NEAR(test::PowerDb(a.Averaged(0)[88]), -22.214 + 20 * std::log10(0.5 * 1.6333), 0.05);
    a.Stop();
    a.Start();  // a fresh start takes the first block as it is
    Run(a, 1);
    EXPECT_NEAR(a.CurveMax(1), quiet, 0.1) << int(axis);
    a.Stop();
  }
}

TEST_F(AnalyserLab, AutoScaleMovesTheRangeInFifthsOfItsSpan) {
  SetMicSensitivity(MicInput::A, 1000.0f);  // 0 dBu reads 91.79 dBSPL
  SetMicSensitivity(MicInput::B, 1000.0f);
  FftAnalyser a;
  a.auto_scale = true;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Edited().Channel = kFftChAB;
  a.SetUnit(kFftDbspl);  // 120 ... 20
  a.Edited().Graph2Top = 50.0f;
  a.Edited().Graph2Bottom = 0.0f;
  a.Start();
  Run(a, 1);
  EXPECT_EQ(a.Edited().Graph1Top, 100.0f);
  EXPECT_EQ(a.Edited().Graph1Bottom, 0.0f);
  EXPECT_EQ(a.Edited().Graph2Top, 100.0f);
  EXPECT_EQ(a.Edited().Graph2Bottom, 50.0f);
  SetMicSensitivity(MicInput::A, kDefaultMicSensitivity);
  SetMicSensitivity(MicInput::B, kDefaultMicSensitivity);
}

TEST_F(AnalyserLab, UnitsOfTheSpectrumCurve) {
  SetMicSensitivity(MicInput::A, 1000.0f);
  struct Case {
    std::uint8_t unit;
    float reference;
    double expect;
  } cases[] = {{kFftDbv, 0.0f, -2.214},
               {kFftDbu, 0.0f, 0.0},
               {kFftDbspl, 0.0f, 94.0 - 2.214},
               {kFftDbrel, -2.214f, 0.0}};
  for (const Case& c : cases) {
    FftAnalyser a;
    a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
    a.Edited().Unit = c.unit;
    // Go takes the program's dBRel reference (set by the multi-meter).
    SetRelativeReferenceDb(c.reference);
    a.Start();
    EXPECT_EQ(a.Running().RelRef, c.reference);
    Run(a, 1);
    EXPECT_NEAR(a.CurveMax(1), c.expect, 0.05) << UnitName(c.unit);
    EXPECT_EQ(a.Curve(1).UnitCode, c.unit);
  }
  SetRelativeReferenceDb(0.0f);
  SetMicSensitivity(MicInput::A, kDefaultMicSensitivity);
}

TEST_F(AnalyserLab, OverloadMarksTheMeasurement) {
  FftAnalyser a;
  std::vector<bool> colours;
  a.hooks.overload_changed = [&](bool on) { colours.push_back(on); };
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgExp, 1);
  Board().OutputLevel = 6.0f;  // 1.55 V rms: beyond full scale on range 0
  SetOutputLevel(6.0f);
  a.Start();
  Run(a, 1);
  EXPECT_TRUE(a.OverloadState());
  EXPECT_EQ(a.Running().Overload, 1);
  EXPECT_NE(a.InfoText().find("OVERLOADED"), std::string::npos);
  Board().OutputLevel = 0.0f;
  SetOutputLevel(0.0f);
  Run(a, 2);  // the first block after the change still holds some clipped frames
  EXPECT_FALSE(a.OverloadState());
  EXPECT_EQ(a.Running().Overload, 0);  // one average: a clean block clears the mark
  EXPECT_EQ(colours, (std::vector<bool>{true, false}));
  a.Stop();

  // With several averages the mark stays until the next Start.
  a.Edited().TargetAverages = 10;
  Board().OutputLevel = 6.0f;
  SetOutputLevel(6.0f);
  a.Start();
  Run(a, 1);
  Board().OutputLevel = 0.0f;
  SetOutputLevel(0.0f);
  Run(a, 2);
  EXPECT_FALSE(a.OverloadState());
  EXPECT_EQ(a.Running().Overload, 1);
  a.Stop();
  a.Start();
  EXPECT_EQ(a.Running().Overload, 0);
  a.Stop();
}

TEST_F(AnalyserLab, FreeRunningPassesTakeNewDataAndDropWhatTheyCannotKeepUpWith) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgExp, 100);
  a.Start();
  ASSERT_TRUE(a.ProcessPass());  // waits for the first half, then takes a block
  EXPECT_EQ(a.Running().AverageCount, 2);
  EXPECT_FALSE(a.ProcessPass());  // nothing new recorded: returns at once
  Wait(a, 0.5);
  EXPECT_TRUE(a.ProcessPass());
  EXPECT_NEAR(a.NewFramesPerPass(), 2048.0, 64.0);
  Wait(a, 1.5);
  EXPECT_FALSE(a.ProcessPass());  // fell behind: the frames are dropped, not queued
  EXPECT_EQ(a.Running().AverageCount, 3);
  Wait(a, 0.25);
  EXPECT_TRUE(a.ProcessPass());
  EXPECT_EQ(a.Running().AverageCount, 4);
  EXPECT_NEAR(test::PowerDb(a.Averaged(0)[88]), -2.214, 0.05);
  a.Stop();
}

TEST_F(AnalyserLab, BlockCaptureAndSynchronisedCapture) {
  for (int trig : {0, 1}) {
    FftAnalyser a;
    a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 2);
    a.SetInternalTrigger(trig);
    if (!trig) a.Edited().FreeRun = 0;
    a.Start();
    EXPECT_EQ(Run(a, 10), 2) << trig;
    EXPECT_NEAR(test::PowerDb(a.Shown(0)[88]), -2.214, 0.05) << trig;
  }
}

// The generator started together with the analyser: its signal reaches the input only
// after the output's latency (300 frames in the lab). Whether the blocks come from the
// free-running ring or are captured one by one, the first analysed block begins after
// that, so one Lin average of the 0 dBu tone reads 0.775 V on its bin (N x 11/512) and
// nothing but the converters' quantisation elsewhere, at every size.
TEST_F(AnalyserLab, GeneratorStartedWithTheAnalyserIsNotInTheFirstBlock) {
  for (const bool free_running : {true, false}) {
    for (std::uint32_t n = 512; n <= 65536; n *= 2) {
      SCOPED_TRACE(std::to_string(n) + (free_running ? " free-running" : " block capture"));
      FftAnalyser a;
      a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
      a.Edited().Size = n;
      a.Edited().FreeRun = free_running;
      ApplyFrequencyRange(a.Edited());
      StopGenerator();
      PlaySine(1031.25f, 0.0f, 0.0f);
      a.Start();
      // The first pass right away, as the window and the command line run it.
      const int first = a.ProcessPass();
      ASSERT_EQ(first + Run(a, 5), 1);
      const auto s = a.Averaged(0);
      const std::size_t tone = n * 11 / 512;
      EXPECT_NEAR(test::PowerDb(s[tone]), 20.0 * std::log10(0.775), 0.01);
      double rest = 0.0;
      for (std::size_t k = 1; k <= n / 2; ++k)
        if (k != tone) rest += s[k];
      EXPECT_LT(test::PowerDb(rest / (n / 2 - 1)), -110.0);
    }
  }
}

TEST_F(AnalyserLab, AutoRangeStepsTheInputRangeAndDiscardsTheBlock) {
  struct Case {
    int start_range, final_range;
  } cases[] = {{-2, 0}, {3, 0}};
  for (const Case& c : cases) {
    Board().InputRange = c.start_range;
    SetInputRange(Board().InputRange);
    FftAnalyser a;
    int changes = 0;
    a.hooks.levels_changed = [&] { ++changes; };
    a.auto_range = true;
    a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
    a.Start();
    const double t0 = ActiveBackend().clock->NowMs();
    ASSERT_TRUE(a.ProcessPass());
    EXPECT_FALSE(a.BlockValid());
    EXPECT_GE(ActiveBackend().clock->NowMs() - t0, 1000.0);
    Run(a, 10);
    EXPECT_EQ(Board().InputRange, c.final_range) << c.start_range;
    EXPECT_EQ(changes, std::abs(c.final_range - c.start_range) > 1 && c.start_range < 0 ? 2 : 1);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_NEAR(test::PowerDb(a.Shown(0)[88]), -2.214, 0.05) << c.start_range;
  }
  Board().InputRange = 0;
  SetInputRange(0);
}

TEST_F(AnalyserLab, MeterReadingsComeFromTheDisplayedSpectrum) {
  FftAnalyser a;
  a.Edited() = Config(kFftHanning, kFftAxisLog, kFftAvgLin, 1);
  a.Start();
  Run(a, 1);
  const auto p = a.MeterSpectrum();
  EXPECT_NEAR(VoltageReading(p, a.BinWidth(), "Vrms", 0.0), 0.775, 0.002);
  EXPECT_NEAR(VoltageReading(p, a.BinWidth(), "dBu", 0.0), 0.0, 0.02);
  EXPECT_NEAR(FrequencyReading(p, a.BinWidth(), a.Running().Window), 1031.25, 0.5);
  EXPECT_LT(ThdReading(p, "%"), 0.01);
  // The generator as it played is kept for saving.
  EXPECT_EQ(a.GeneratorAtStop().Frequency, 1031.25f);
}

TEST_F(AnalyserLab, TimeDataSpanWithoutSamplesWarns) {
  RecordingDialogs dialogs;
  ScopedDialogs scoped(dialogs);
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Edited().TimeData = 1;
  a.Edited().Graph2XStop = 0.01f;  // half a sample
  a.Edited().Graph2Top = 2.0f;
  a.Start();
  a.Edited().Graph2XStop = 0.01f;
  Run(a, 1);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Insufficient samples to zoom in!");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_EQ(a.Edited().Graph2XStop, 20.0f);
}

TEST_F(AnalyserLab, ZoomingTheLinearAxisRemapsOnlyTheZoomedBins) {
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLinear, kFftAvgExp, 1);
  a.Edited().Size = 65536;
  ApplyFrequencyRange(a.Edited());
  a.Start();
  Run(a, 3);  // the first block still holds the start of the playback
  a.Stop();
  EXPECT_EQ(a.Curve(1).LastX, 20000.0f);
  a.HorizontalRangeChanged(1, 1000.0f, 1100.0f);  // 136 bins over 2048 points
  const auto& c = a.Curve(1);
  EXPECT_EQ(c.FirstX, 1000.0f);
  EXPECT_EQ(c.LastX, 1100.0f);
  const int j = static_cast<int>((1031.25 - 1000.0) / 100.0 * 2048);
  EXPECT_NEAR(c.Points[j], -2.214, 0.05);
  EXPECT_LT(c.Points[j + 40], -150.0f);  // the neighbouring bins are empty
  EXPECT_EQ(a.Edited().Graph2XStop, 1100.0f);

  // Past half the rate the curve ends there, on the same bins.
  a.HorizontalRangeChanged(1, 1000.0f, 1e30f);
  EXPECT_EQ(a.Curve(1).FirstX, 1000.0f);
  EXPECT_EQ(a.Curve(1).LastX, 24000.0f);
  EXPECT_NEAR(a.Curve(1).Points[static_cast<int>(31.25 / 23000.0 * 2048)], -2.214, 0.05);
}

TEST(AnalyserNoHardware, SimulatedBlocksAreTheGeneratorPlusUniformNoise) {
  HardwareSession hw(HardwareOptions{.backend = "none"});
  SetNoHardware(true);
  FftAnalyser a;
  a.Edited() = Config(kFftRectangular, kFftAxisLog, kFftAvgLin, 1);
  a.Start();
  EXPECT_TRUE(a.ProcessPass());
  EXPECT_FALSE(a.IsRunning());
  const auto x = a.TimeBlock(0);
  double mean = 0.0;
  for (float v : x) {
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    mean += v;
  }
  EXPECT_NEAR(mean / x.size(), 0.5, 0.05);

  // With the generator: its samples, cyclically, plus the noise.
  PlaySine(1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(GeneratorPlaying());
  {
    const auto& play = Signals().play;
    const std::size_t len = Signals().play_length;
    ASSERT_GT(len, 0u);
    a.Start();
    EXPECT_TRUE(a.ProcessPass());
    const auto y = a.TimeBlock(1);
    for (std::size_t i = 0; i < y.size(); ++i) {
      const float d = y[i] - play[i % len];
      ASSERT_GE(d, 0.0f) << i;
      ASSERT_LE(d, 1.0f) << i;  // a float sum of a large sample and u < 1 may round up
    }
    StopGenerator();
  }
  SetNoHardware(false);
}

}  // namespace
}  // namespace vorn
