#include "meters/multi_meter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/levels.h"
#include "fft/meter_readings.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn {
namespace {

double Db(double v) {
  return 20.0 * std::log10(v);
}

// The virtual lab with a sine of `volts` rms at `hz` into the device under test.
class MeterLab : public ::testing::Test {
 protected:
  void Open(const std::string& dut, int range) {
    hw_ = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = dut, .noise = 0, .ideal_board = true});
    ASSERT_FALSE(NoHardware());
    Board().InputRange = range;
    SetInputRange(range);
  }
  static void Level(double dbu) {
    Board().OutputLevel = static_cast<float>(dbu);
    SetOutputLevel(Board().OutputLevel);
  }
  void TearDown() override {
    StopGenerator();
    SetRelativeReferenceDb(0.0f);
    SetMicSensitivity(MicInput::A, kDefaultMicSensitivity);
    hw_.reset();
  }
  // One tick of simulated time with passes every 12.5 ms, then the readings.
  static void Ticks(MultiMeter& m, int ticks) {
    const int tick_ms = MeterTickMs(m.settings.Integration);
    for (int t = 0; t < ticks; ++t) {
      for (int pass = 0; pass < tick_ms / 12; ++pass) {
        ActiveBackend().clock->SleepMs(12.5);
        m.ProcessPass();
      }
      m.Tick();
    }
  }
  test::TempDataRoot root_;
  std::unique_ptr<HardwareSession> hw_;
};

TEST_F(MeterLab, OneVoltSineReadsInEveryUnit) {
  Open("wire", 1);
  Level(VrmsToDbu(1.0));
  PlaySine(1000.0f, 0.0f, 0.0f);
  SetMicSensitivity(MicInput::A, 1000.0f);
  for (std::uint8_t integration : {kMeterFast, kMeterSlow}) {
    SCOPED_TRACE(static_cast<int>(integration));
    MultiMeter m;
    m.SetIntegration(integration);
    ASSERT_TRUE(m.SetParameter(kMeterVoltage));
    ASSERT_TRUE(m.Start());
    EXPECT_EQ(m.Engine().Running().Size, integration == kMeterFast ? 4096u : 16384u);
    EXPECT_EQ(m.Engine().Running().Window, kFftHanning);
    Ticks(m, 3);
    // The averaging spans one tick: (6000 - 4096) or (48000 - 16384) frames over the 600
    // new frames of each pass.
    EXPECT_EQ(m.Engine().Running().TargetAverages, integration == kMeterFast ? 3 : 53);
    EXPECT_EQ(m.DisplayText(), "1.000");
    EXPECT_EQ(m.ReadingTextOf(kMeterPressure), "94.00");
    // Between bins the interpolation is off by up to a sixth of a bin (11.7 or 2.9 Hz).
    EXPECT_NEAR(m.Readings[kMeterFrequency], 1000.0, 0.2 * m.Engine().BinWidth());
    EXPECT_LT(m.Readings[kMeterThd], 0.01f);
    for (const char* unit : {"dBV", "dBu"}) {
      m.SetUnit(unit);
      Ticks(m, 1);
      // dBu of 1 V is 2.2139; the Hanning factor adds 0.0016 dB, which the 16384-point
      // reading shows as 2.22.
      EXPECT_NEAR(m.Readings[kMeterVoltage], std::string(unit) == "dBV" ? 0.0 : 2.2139, 0.002);
      if (unit[2] == 'V' || integration == kMeterFast) {
        EXPECT_EQ(m.DisplayText(), std::string(unit) == "dBV" ? "0.00" : "2.21");
      }
    }
    m.Stop();
    EXPECT_FALSE(m.Engine().IsRunning());
    EXPECT_GT(m.settings.Date, 40000.0);
  }
}

TEST_F(MeterLab, WeightedPressureFollowsTheCurves) {
  Open("wire", 0);
  Level(0.0);
  SetMicSensitivity(MicInput::A, 1000.0f);
  for (float hz : {1000.0f, 100.0f}) {
    PlaySine(hz, 0.0f, 0.0f);
    MultiMeter m;
    m.SetIntegration(kMeterSlow);
    ASSERT_TRUE(m.Start());
    Ticks(m, 3);
    const double spl = m.Readings[kMeterPressure];
    m.SetUnit("dBA");
    Ticks(m, 1);
    const double a = m.Readings[kMeterPressure];
    m.SetUnit("dBC");
    Ticks(m, 1);
    const double c = m.Readings[kMeterPressure];
    m.SetUnit("dBSPL");
    EXPECT_NEAR(spl, 94.0 + Db(0.775), 0.02) << hz;
    EXPECT_NEAR(a - spl, Db(AWeighting(hz)), 0.1) << hz;
    EXPECT_NEAR(c - spl, Db(CWeighting(hz)), 0.1) << hz;
    if (hz == 1000.0f) {
      EXPECT_NEAR(a, spl, 0.1);
      EXPECT_NEAR(c, spl, 0.1);
    }
  }
}

// The frequency of the generator's default sine through the analyser's spectra, one window
// after the other, as the meter reads them while the analyser window runs.
TEST_F(MeterLab, FrequencyWithEveryWindowOfTheAnalyser) {
  Open("wire", 0);
  Level(0.0);
  const float f = GeneratorState{}.Frequency;  // the default sine, 1031.25 Hz
  PlaySine(f, 0.0f, 0.0f);
  for (std::uint8_t window = kFftRectangular; window <= kFftFlatTop; ++window) {
    FftAnalyser a;
    TFFTSettings s;
    s.Size = 65536;
    s.Window = window;
    s.AvgMode = kFftAvgLin;
    s.TargetAverages = 1;
    ApplyFrequencyRange(s);
    a.Edited() = s;
    a.Start();
    for (int pass = 0; pass < 100 && a.IsRunning(); ++pass) {
      ActiveBackend().clock->SleepMs(1200.0);
      a.ProcessPass();
    }
    ASSERT_TRUE(a.DataPresent());
    MultiMeter m;
    m.TickFrom(a);
    EXPECT_NEAR(m.Readings[kMeterFrequency], f, 0.05) << static_cast<int>(window);
    EXPECT_EQ(m.UnitOf(kMeterFrequency).Decimals, 1);  // above 65535 points
    a.Stop();
  }
}

TEST_F(MeterLab, ThdOfTheSecondHarmonicAtFullScale) {
  Open("distort:h2=0.01", 2);
  Level(12.0);  // the full-scale output
  EXPECT_EQ(Board().SignalScale, 1.0f);
  PlaySine(GeneratorState{}.Frequency, 0.0f, 0.0f);
  MultiMeter m;
  m.SetIntegration(kMeterFast);
  ASSERT_TRUE(m.SetParameter(kMeterThd));
  ASSERT_TRUE(m.Start());
  Ticks(m, 2);
  // 1 % second harmonic: 100 x 0.01 / sqrt(1 + 0.01^2).
  EXPECT_NEAR(m.Readings[kMeterThd], 100.0 * 0.01 / std::sqrt(1.0001), 0.02);
  EXPECT_EQ(m.DisplayText(), "1.000");
  m.SetUnit("dB");
  Ticks(m, 1);
  EXPECT_NEAR(m.Readings[kMeterThd], -40.0, 0.2);
}

TEST_F(MeterLab, ImdOfTwoTones) {
  // 61.5 Hz at 80 % and 7002 Hz at 20 % of full scale (the 2.93 Hz grid of the generator),
  // on bins of the 16384-point spectrum. A second-order term 2 h2 u^2 puts 2 h2 a1 a2 at the
  // sum and difference: D = sqrt(2) 2 h2 a1 a2, T = sqrt(a1^2 + a2^2).
  const double a1 = 0.8, a2 = 0.2, h2 = 0.01;
  const double d = std::sqrt(2.0) * 2 * h2 * a1 * a2, t = std::hypot(a1, a2);
  struct Case {
    const char* dut;
    double imd, tolerance;
  } cases[] = {{"wire", 0.0, 0.002}, {"distort:h2=0.01", 100.0 * d / (d + t), 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dut);
    Open(c.dut, 2);
    Level(12.0);
    PlayTwoTone(60.0f, 7000.0f, 80.0f, 20.0f);
    MultiMeter m;
    m.SetIntegration(kMeterSlow);
    ASSERT_TRUE(m.SetParameter(kMeterImd));
    ASSERT_TRUE(m.Start());
    Ticks(m, 2);
    EXPECT_NEAR(m.Readings[kMeterImd], c.imd, c.tolerance);
    m.Stop();
    StopGenerator();
    hw_.reset();
  }
}

TEST_F(MeterLab, ReferenceCaptureUnitSwitchingAndReset) {
  Open("wire", 0);
  Level(VrmsToDbu(0.5));
  PlaySine(1000.0f, 0.0f, 0.0f);
  MultiMeter m;
  m.SetIntegration(kMeterFast);
  ASSERT_TRUE(m.SetParameter(kMeterVoltage));
  m.SetUnit("dBRel");
  ASSERT_TRUE(m.Start());
  Ticks(m, 2);
  EXPECT_EQ(m.DisplayText(), "-6.02");
  m.RequestCapture();
  EXPECT_EQ(m.PendingCapture(), MeterCapture::Reference);
  Ticks(m, 1);
  EXPECT_EQ(m.PendingCapture(), MeterCapture::None);
  EXPECT_EQ(m.DisplayText(), "0.00");
  EXPECT_EQ(m.ReferenceInfo(), "Reference Level = 0.500V");
  m.ResetReference();
  Ticks(m, 1);
  EXPECT_EQ(m.DisplayText(), "-6.02");
  EXPECT_EQ(m.ReferenceInfo(), "Reference Level = 1.000V");

  // A quarter volt switches "Vrms" to "mVrms"; the bar takes the new unit's limits.
  m.SetUnit("Vrms");
  m.Stop();
  Level(VrmsToDbu(0.25));
  ASSERT_TRUE(m.Start());
  Ticks(m, 2);
  EXPECT_EQ(m.Unit(), "mVrms");
  // The Hanning window's power factor (1.6333^2 x 3/8) reads a sine 0.02 % high: 250.05.
  EXPECT_NEAR(m.Readings[kMeterVoltage], 250.0, 0.05);
  EXPECT_EQ(m.DisplayText().substr(0, 5), "250.0");
  EXPECT_EQ(m.CurrentBar().top, 50.0f);
  // ... and back above 500 mV; not while the unit list is open.
  Level(VrmsToDbu(0.6));
  m.unit_list_open = true;
  Ticks(m, 4);
  EXPECT_EQ(m.Unit(), "mVrms");
  m.unit_list_open = false;
  Ticks(m, 1);
  EXPECT_EQ(m.Unit(), "Vrms");
  EXPECT_EQ(m.DisplayText(), "0.600");

  // The microphone sensitivity from a calibrator's 94 dB: the 0.6 V read as 600 mV/Pa.
  ASSERT_TRUE(m.SetParameter(kMeterPressure));
  m.RequestCapture();
  EXPECT_EQ(m.PendingCapture(), MeterCapture::Sensitivity);
  Ticks(m, 1);
  EXPECT_NEAR(MicSensitivity(MicInput::A), 600.0f, 0.5f);
  EXPECT_EQ(m.DisplayText(), "94.00");
  EXPECT_EQ(m.ReferenceInfo().substr(0, 25), "Microphone Sensitivity = ");
  m.ResetReference();
  EXPECT_EQ(MicSensitivity(MicInput::A), kDefaultMicSensitivity);
  EXPECT_EQ(m.ReferenceInfo(), "Microphone Sensitivity = 17.0mV/Pa");
}

TEST_F(MeterLab, OverloadShowsOvl) {
  Open("wire", -1);
  Level(VrmsToDbu(1.0));
  PlaySine(1000.0f, 0.0f, 0.0f);
  MultiMeter m;
  m.SetIntegration(kMeterFast);
  ASSERT_TRUE(m.Start());
  Ticks(m, 1);
  EXPECT_EQ(m.DisplayText(), "OVL");
}

TEST(MeterSlave, ParameterFollowsTheAnalysersUnit) {
  MultiMeter m;
  m.FollowAnalyserUnit(kFftDbu);
  EXPECT_EQ(m.Parameter(), kMeterVoltage);
  EXPECT_EQ(m.Unit(), "dBu");
  m.FollowAnalyserUnit(kFftDbspl);
  EXPECT_EQ(m.Parameter(), kMeterPressure);
  EXPECT_EQ(m.Unit(), "dBSPL");
  m.FollowAnalyserUnit(kFftDbrel);  // no meter unit of its own: unchanged
  EXPECT_EQ(m.Unit(), "dBSPL");
  EXPECT_EQ(MultiMeter::AveragesFor(kMeterFast, 4096, 0), 0);
  EXPECT_EQ(MultiMeter::AveragesFor(kMeterSlow, 16384, 10000), 3);
  EXPECT_EQ(MultiMeter::AveragesFor(kMeterFast, 4096, 50000), 1);
}

}  // namespace
}  // namespace vorn
