#include "meters/lcr_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/filters.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/run_mode.h"
#include "meters/lcr_sine_sources.h"
#include "meters/meter_settings.h"
#include "meters/multi_meter.h"
#include "sine/sine_calibration.h"
#include "sine/sine_engine.h"
#include "test_support.h"

namespace vorn {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(LcrSteps, TenthDecadesFromTheTopWithWholePeriods) {
  const auto& s = LcrSteps();
  // Step 13 is 1000 Hz: 48 samples a period, five periods make 240 samples.
  EXPECT_EQ(s[13].Freq, 1000.0f);
  EXPECT_EQ(s[13].Total, 240);
  EXPECT_EQ(s[13].Block, 480);
  EXPECT_EQ(s[13].Periods, 10);
  // Step 0 (19953 Hz nominal): 84 periods of 2.4057 samples in 202 samples.
  EXPECT_EQ(s[0].Total, 202);
  EXPECT_EQ(s[0].Periods, 168);
  EXPECT_NEAR(s[0].Period, 2.406, 0.002);
  EXPECT_FLOAT_EQ(s[0].Freq, static_cast<float>(48000.0 / (202.0 / 84.0)));
  // Step 33 is 10 Hz: one period of 4800 samples.
  EXPECT_EQ(s[33].Freq, 10.0f);
  EXPECT_EQ(s[33].Periods, 2);
  for (int k = 0; k < kLcrSteps; ++k) {
    const double nominal = 10.0 * std::pow(10.0, (33 - k) / 10.0);
    EXPECT_NEAR(s[k].Freq / nominal, 1.0, 0.003) << k;
    EXPECT_GE(s[k].Total, 200) << k;
    if (k > 0) {
      EXPECT_LT(s[k].Freq, s[k - 1].Freq);
    }
  }
}

// The divider's answer for a known impedance, as the meter should read it back.
TComplex Divider(std::complex<double> z, double vout = 0.775) {
  const std::complex<double> v = vout * z / (z + kLcrSourceOhms);
  return {static_cast<float>(v.real()), static_cast<float>(v.imag())};
}

TEST(LcrEvaluate, ImpedancesAndStepMovesFromTheDivider) {
  // 100 ohm: 0.310 V, read back exactly; the frequency stays.
  LcrEvaluation e = EvaluateLcr(Divider(100.0), 0.775, 1000.0, kMeterResistance, "Ohm");
  EXPECT_NEAR(CAbs(Divider(100.0)), 0.775 * 100 / 249.65, 1e-6);
  EXPECT_NEAR(e.value, 100.0, 1e-3);
  EXPECT_EQ(e.step_change, 0);
  EXPECT_NEAR(EvaluateLcr(Divider(2200.0), 0.775, 1000.0, kMeterResistance, "kOhm").value, 2.2,
              1e-5);
  // 1 uF at 1 kHz: 0.57 V, far above the window: a higher frequency, eight steps.
  const double w = 2 * kPi * 1000.0;
  const std::complex<double> zc(0.0, -1.0 / (w * 1e-6));
  e = EvaluateLcr(Divider(zc), 0.775, 1000.0, kMeterCapacitance, "uF");
  EXPECT_NEAR(e.value, 1.0, 1e-5);
  EXPECT_EQ(e.step_change,
            -static_cast<int>(std::nearbyint(10.0 * std::log10(CAbs(Divider(zc)) / 0.08))));
  EXPECT_EQ(e.step_change, -8);
  // 1 mH at 1 kHz in mH; an inductor voltage of 0.04 V moves three steps up in frequency.
  const std::complex<double> zl(0.5, w * 1e-3);
  e = EvaluateLcr(Divider(zl), 0.775, 1000.0, kMeterInductance, "mH");
  EXPECT_NEAR(e.value, 1.0, 1e-4);
  EXPECT_EQ(EvaluateLcr({0.04f, 0.0f}, 0.775, 1000.0, kMeterInductance, "mH").step_change, -3);
  EXPECT_EQ(EvaluateLcr({0.04f, 0.0f}, 0.775, 1000.0, kMeterCapacitance, "uF").step_change, 3);
  EXPECT_EQ(EvaluateLcr({0.09f, 0.0f}, 0.775, 1000.0, kMeterCapacitance, "uF").step_change, 0);
  // The generator itself (nothing connected): no divider, no finite resistance.
  e = EvaluateLcr({0.775f, 0.0f}, 0.775, 1000.0, kMeterResistance, "Ohm");
  EXPECT_FALSE(std::isfinite(e.value));
  // Silence moves as far as the list goes, never further than its length.
  EXPECT_EQ(EvaluateLcr({0.0f, 0.0f}, 0.775, 1000.0, kMeterInductance, "H").step_change, -34);
}

TEST(LcrDemodulate, ReadsAmplitudeAndPhaseOfATone) {
  std::vector<float> table(kLcrTableSize);
  MakeSineTable(kLcrTableSize, table.data());
  for (int k : {0, 13, 33}) {
    const LcrStep& s = LcrSteps()[k];
    std::vector<std::int16_t> x(static_cast<std::size_t>(s.Block));
    // 10000 cos(wt - 30 deg): X = 5000 e^(-j 30 deg).
    for (int i = 0; i < s.Block; ++i)
      x[i] = static_cast<std::int16_t>(
          std::nearbyint(10000.0 * std::cos(2 * kPi * i / s.Period - kPi / 6)));
    const TComplex v = DemodulateLcr(x.data(), s, table.data());
    EXPECT_NEAR(CAbs(v), 5000.0, 5.0) << k;
    EXPECT_NEAR(std::atan2(v.Im, v.Re) * 180 / kPi, -30.0, 0.1) << k;
  }
}

TEST(LcrCalibrationLookup, FirstRecordNotBelowTheFrequency) {
  const LcrCalibration none;
  EXPECT_FALSE(none.At(1000.0f));
  const LcrCalibration c(
      {{500.0f, 2.0f, 0.0f}, {1000.0f, 0.5f, 0.5f}, {2000.0f, 4.0f, 0.0f}, {4000.0f, 0.0f, 0.0f}});
  EXPECT_EQ(c.At(400.0f)->Re, 2.0f);
  EXPECT_EQ(c.At(1000.0f)->Re, 0.5f);
  EXPECT_EQ(c.At(1000.5f)->Re, 4.0f);
  EXPECT_FALSE(c.At(3000.0f));  // a zero record cannot divide: uncorrected
  EXPECT_FALSE(c.At(9000.0f));  // past the top: the last record, zero again
}

// The virtual lab's components behind the board's 149.65 ohm divider.
class LcrLab : public ::testing::Test {
 protected:
  // `ideal`: a board of exactly its nominal gains; else the lab's own board, a few percent
  // off its design.
  void Open(const std::string& dut, bool ideal = true) {
    hw_ = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = dut, .noise = 0, .ideal_board = ideal});
    ASSERT_FALSE(NoHardware());
  }
  void TearDown() override {
    SetLcrCalibrationSource(nullptr);
    SetLcrAnalysisDelaySource(nullptr);
    hw_.reset();
  }
  // Ticks of the meter until the step stays; returns the ticks it took.
  static int Settle(MultiMeter& m, int max_ticks = 20) {
    int ticks = 0;
    int before = -1;
    while (ticks < max_ticks) {
      before = m.Lcr().Step();
      m.Tick();
      ++ticks;
      if (m.Lcr().Step() == before) break;
    }
    return ticks;
  }
  test::TempDataRoot root_;
  std::unique_ptr<HardwareSession> hw_;
};

TEST_F(LcrLab, ComponentsReadTheirValuesAfterTheStepSearch) {
  struct Case {
    const char* dut;
    int parameter;
    const char* unit;  // shown after the automatic switching
    double value, tolerance;
    int ticks;  // until the step stays
  } cases[] = {
      {"resistor:r=100", kMeterResistance, "Ohm", 100.0, 0.005, 1},
      {"resistor:r=2200", kMeterResistance, "kOhm", 2.2, 0.005, 1},
      {"capacitor:c=1e-6", kMeterCapacitance, "uF", 1.0, 0.01, 3},
      {"inductor:l=1e-3,r=0.5", kMeterInductance, "mH", 1.0, 0.01, 2},
      {"inductor:l=0.2,r=3", kMeterInductance, "mH", 200.0, 0.01, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dut);
    Open(c.dut);
    MultiMeter m;
    ASSERT_TRUE(m.SetParameter(c.parameter));
    ASSERT_TRUE(m.Start());
    EXPECT_EQ(Board().OutputLevel, 0.0f);
    EXPECT_EQ(Board().InputRange, 0);
    EXPECT_EQ(m.Lcr().Step(), kLcrStartStep);
    const int ticks = Settle(m);
    if (c.ticks) {
      EXPECT_EQ(ticks, c.ticks);
    }
    m.Tick();
    EXPECT_EQ(m.Unit(), c.unit);
    EXPECT_NEAR(m.Readings[c.parameter] / c.value, 1.0, c.tolerance)
        << m.Readings[c.parameter] << " after " << ticks << " ticks at step " << m.Lcr().Step();
    EXPECT_NE(m.DisplayText(), "RANGE");
    if (c.parameter != kMeterResistance) {
      EXPECT_GE(m.Lcr().LastVolts(), kLcrLowVolts);
      EXPECT_LE(m.Lcr().LastVolts(), kLcrHighVolts);
    }
    EXPECT_EQ(m.Readings[kMeterFrequency], LcrSteps()[m.Lcr().Step()].Freq);
    m.Stop();
    hw_.reset();
  }
}

TEST_F(LcrLab, OpenInputShowsRange) {
  Open("wire");  // nothing between the divider and input A
  MultiMeter m;
  ASSERT_TRUE(m.SetParameter(kMeterResistance));
  ASSERT_TRUE(m.Start());
  m.Tick();
  m.Tick();
  EXPECT_EQ(m.DisplayText(), "RANGE");
}

TEST_F(LcrLab, CalibrationDividesTheMeasuredVoltage) {
  Open("resistor:r=100");
  MultiMeter plain;
  ASSERT_TRUE(plain.SetParameter(kMeterResistance));
  ASSERT_TRUE(plain.Start());
  const TComplex v = plain.Lcr().Measure(kLcrStartStep);
  plain.Stop();
  // A chain that reads 0.9 times the truth at 1 kHz, recorded in the calibration as the
  // sinusoidal analysis reads a loop: at -90 degrees.
  SetLcrCalibrationSource([] {
    return std::vector<LcrCalPoint>{
        {100.0f, 0.0f, -1.0f}, {1000.0f, 0.0f, -0.9f}, {20000.0f, 0.0f, -1.0f}};
  });
  MultiMeter m;
  ASSERT_TRUE(m.SetParameter(kMeterResistance));
  ASSERT_TRUE(m.Start());
  EXPECT_TRUE(m.Lcr().Calibrated());
  const TComplex c = m.Lcr().Measure(kLcrStartStep);
  EXPECT_NEAR(c.Re, v.Re / 0.9f, 1e-5);
  EXPECT_NEAR(c.Im, v.Im / 0.9f, 1e-5);
}

// The lab's own board reads its loop a few percent off. Its sinusoidal calibration, taken
// through the sources the programs set at start-up, brings every component back to its
// value; without the correction the same board misses it.
TEST_F(LcrLab, CalibratedBoardReadsTheComponentsOnlyWithTheCorrection) {
  Open("wire", false);
  {
    TSinEngine e;
    e.input_offset = 0;
    RunSineCalibration(e);
  }
  hw_.reset();
  const TSinSettings settings;  // the built-in delay of 0 ms
  // Corrected within 0.1 %; the board alone is more than 1 % off (its loop reads 1.0119).
  struct Case {
    const char* dut;
    int parameter;
    double value;  // in the unit shown
  } cases[] = {
      {"resistor:r=100", kMeterResistance, 100.0},
      {"capacitor:c=1e-6", kMeterCapacitance, 1.0},
      {"inductor:l=1e-3,r=0.5", kMeterInductance, 1.0},
  };
  for (const Case& c : cases) {
    for (const bool corrected : {false, true}) {
      SCOPED_TRACE(std::string(c.dut) + (corrected ? " corrected" : " uncorrected"));
      if (corrected) {
        UseSineSourcesForLcr([&]() -> const TSinSettings& { return settings; });
      } else {
        SetLcrCalibrationSource(nullptr);
      }
      Open(c.dut, false);
      MultiMeter m;
      ASSERT_TRUE(m.SetParameter(c.parameter));
      ASSERT_TRUE(m.Start());
      EXPECT_EQ(m.Lcr().Calibrated(), corrected);
      Settle(m);
      m.Tick();
      const double error = std::abs(m.Readings[c.parameter] / c.value - 1.0);
      if (corrected) {
        EXPECT_LT(error, 0.001) << m.Readings[c.parameter];
      } else {
        EXPECT_GT(error, 0.01) << m.Readings[c.parameter];
      }
      m.Stop();
      hw_.reset();
    }
  }
}

// The analysis delay of the stepped-sine settings in force, taken through the sources the
// programs set at start-up, moves where the meter reads its capture: at the 1 kHz step (48
// samples a period) a quarter period later turns the voltage by 90 degrees, half a period
// by 180, a whole one not at all.
TEST_F(LcrLab, SineSettingsDelayMovesTheAnalysis) {
  Open("resistor:r=100");
  TSinSettings settings;
  UseSineSourcesForLcr([&]() -> const TSinSettings& { return settings; });
  MultiMeter m;
  ASSERT_TRUE(m.SetParameter(kMeterResistance));
  ASSERT_TRUE(m.Start());
  const TComplex v = m.Lcr().Measure(kLcrStartStep);
  ASSERT_GT(CAbs(v), 0.3f);
  const struct {
    float ms;
    float cos, sin;  // the turn of the voltage
  } cases[] = {{0.25f, 0.0f, 1.0f}, {0.5f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    settings.Delay = c.ms;
    const TComplex d = m.Lcr().Measure(kLcrStartStep);
    EXPECT_NEAR(d.Re, c.cos * v.Re - c.sin * v.Im, 1e-3f * CAbs(v));
    EXPECT_NEAR(d.Im, c.sin * v.Re + c.cos * v.Im, 1e-3f * CAbs(v));
  }
}

}  // namespace
}  // namespace vorn
