// The engine on the no-hardware backend, where play-and-capture returns the played signal.
#include <gtest/gtest.h>

#include <cmath>

#include "hardware/backend.h"
#include "hardware/board.h"
#include "mls/mls_engine.h"
#include "mls/mls_excitation.h"
#include "test_support.h"

namespace vorn {
namespace {

float VoltsPerCount() {
  return static_cast<float>(std::sqrt(2.0) / 32767.0 / Board().RangeGain[Board().InputRange + 4]);
}

TEST(MlsEngine, LoopBackGivesTheUnitPulseInVolts) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "none"});
  Board().SignalScale = kStartAmplitudeFactor;  // the output factor of the no-hardware mode
  TMlsEngine e;
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStop = 4095;
  int timer_calls = 0, last_timer = -1;
  e.callbacks.timer_enable = [&](int v) { ++timer_calls, last_timer = v; };
  e.MeasureOnce(s);
  EXPECT_EQ(timer_calls, 2);
  EXPECT_EQ(last_timer, 1);
  EXPECT_TRUE(e.data_present);
  EXPECT_FALSE(e.overload);
  ASSERT_EQ(e.excitation.size(), 4095u);
  const float unit = 18000.0f * VoltsPerCount();
  EXPECT_FLOAT_EQ(e.arrays.impulse_re[0], unit);
  for (int k = 1; k < 4096; ++k) ASSERT_EQ(e.arrays.impulse_re[k], 0.0f) << k;
  EXPECT_FLOAT_EQ(e.arrays.peak_impulse, unit);
}

TEST(MlsEngine, AveragingPassesAndImpulseStimulus) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "none"});
  TMlsEngine e;
  TMlsSettings s;
  s.Size = 4096;
  s.Rate = 24000;
  s.WindowStop = 4095;
  s.Stimulus = 1;
  s.Averages = 3;
  int passes = 0;
  e.callbacks.pass_done = [&](int) { ++passes; };
  e.MeasureAveraged(s);
  EXPECT_EQ(passes, 2);
  ASSERT_EQ(e.excitation.size(), 8190u);
  EXPECT_EQ(e.excitation[0], 18431);
  // The pulse comes back through the decimating low-pass, which leads by 10 board samples:
  // its peak lies a few samples before sample 0 (at the end of the array), nothing far away.
  int peak = 0;
  for (int k = 0; k < 4096; ++k)
    if (std::fabs(e.arrays.impulse_re[k]) > std::fabs(e.arrays.impulse_re[peak])) peak = k;
  EXPECT_GE(peak, 4096 - 8);
  EXPECT_GT(e.arrays.impulse_re[peak], 0.0f);
  EXPECT_EQ(e.arrays.impulse_re[2000], 0.0f);
  e.ComputeSpectrum(s);
  EXPECT_FALSE(e.arrays.calibrated);
}

// An average is overloaded when any of its passes clipped, not only the last one. The
// virtual wire reads 1 V rms as 23170 counts on range 0: +8 dBu (1.95 V) clips, 0 dBu not.
TEST(MlsEngine, OverloadOfAnyAveragingPassIsKept) {
  test::TempDataRoot root;
  Board().InputRange = 0;
  HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
  struct Restore {
    ~Restore() { Board().OutputLevel = 0.0f; }
  } restore;
  TMlsEngine e;
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStop = 4095;
  auto level = [](float dbu) {
    Board().OutputLevel = dbu;
    SetOutputLevel(dbu);
  };
  level(0.0f);
  e.MeasureOnce(s);
  EXPECT_FALSE(e.overload);
  level(8.0f);
  e.MeasureOnce(s);
  EXPECT_TRUE(e.overload);

  // The first of three passes at +8 dBu, the others at 0 dBu.
  s.Averages = 3;
  e.callbacks.pass_done = [&](int) { level(0.0f); };
  level(8.0f);
  e.MeasureAveraged(s);
  EXPECT_TRUE(e.overload);
  level(0.0f);
  e.MeasureAveraged(s);
  EXPECT_FALSE(e.overload);
}

TEST(MlsEngine, CalibrationProgressText) {
  EXPECT_EQ(CalibrationStepText(65536, 8000),
            "Proceeding with MLS Calibration .....\n\rThis Step will take about 16 sec.");
  const std::string t = CalibrationStepText(16384, 48000);
  EXPECT_EQ(t.substr(t.find("This")), "This Step will take about 1 sec.");
}

TEST(MlsEngine, RefusesSizesAndRatesItCannotMeasure) {
  TMlsEngine e;
  TMlsSettings s;
  s.Size = 5000;
  EXPECT_THROW(e.Prepare(s), std::invalid_argument);
  s.Size = 4096;
  s.Rate = 44100;
  EXPECT_THROW(e.Prepare(s), std::invalid_argument);
}

}  // namespace
}  // namespace vorn
