// Ground truth in the virtual lab (noise off), after the sinusoidal calibration of the
// board's loop: known devices measured step by step and in one continuous playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <numbers>

#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "sine/sine_calibration.h"
#include "sine/sine_curves.h"
#include "sine/sine_engine.h"
#include "test_support.h"

namespace vorn {
namespace {

double Db(const TSinPoint& p) {
  return 20 * std::log10(std::hypot(p.Re, p.Im));
}
double Deg(const TSinPoint& p) {
  return std::atan2(p.Im, p.Re) * 180 / std::numbers::pi;
}
// A calibrated reading relative to the generator's 0 dBu: the device's own gain.
double GainDb(const TSinPoint& p) {
  return Db(p) - 20 * std::log10(0.775);
}

class SinLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = std::make_unique<test::TempDataRoot>(); }
  static void TearDownTestSuite() {
    root_.reset();
    calibrated_ = false;
  }
  void SetUp() override {
    SetInstallDir(root_->path());
    Calibrate();
  }
  static void Calibrate() {
    if (calibrated_) return;
    HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0, .ideal_board = true});
    TSinEngine e;
    e.input_offset = 0;
    std::vector<int> progress;
    const auto path =
        RunSineCalibration(e, [&](int pct, const std::string&) { progress.push_back(pct); });
    EXPECT_EQ(progress, (std::vector<int>{10, 90, 100}));
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto cal = ReadSinCalibration();
    ASSERT_TRUE(cal);
    EXPECT_EQ(SinTableCount(*cal), 537);  // 1/48 octave, 10 ... 22387.2 Hz
    // The loop read at 0 dBu, times 1.2903: one, within the board's flatness.
    for (int i = 0; i < SinTableCount(*cal); ++i)
      ASSERT_NEAR(std::hypot((*cal)[i].Re, (*cal)[i].Im), 1.0, 0.01) << (*cal)[i].Freq;
    calibrated_ = true;
  }

  // One sweep of `dut` with settings s; the engine keeps the results.
  static void Sweep(TSinEngine& e, const std::string& dut, const TSinSettings& s,
                    float level = 0.0f, int range = 0) {
    HardwareSession hw({.backend = "sim",
                        .dut = dut,
                        .noise = 0,
                        .ideal_board = true,
                        .input_range = range,
                        .output_level = level});
    e.input_offset = 0;
    e.edited = s;
    SinSweep sweep(e);
    sweep.RunToEnd();
    ASSERT_TRUE(sweep.Done());
    ASSERT_TRUE(e.calibrated);
  }

  static TSinSettings Settings(bool stepped, float fmin = 20, float fmax = 20000, int res = 1) {
    TSinSettings s;
    s.FreqMin = fmin;
    s.FreqMax = fmax;
    s.Resolution = static_cast<std::uint8_t>(res);
    s.Stepped = stepped ? 1 : 0;
    s.Unit = kSinDbu;
    return s;
  }

  static std::unique_ptr<test::TempDataRoot> root_;
  static bool calibrated_;
};
std::unique_ptr<test::TempDataRoot> SinLab::root_;
bool SinLab::calibrated_ = false;

TEST_F(SinLab, FirstOrderLowpassMatchesItsAnalyticResponseAtEveryStep) {
  for (const bool stepped : {true, false}) {
    SCOPED_TRACE(stepped ? "stepped" : "continuous");
    TSinEngine e;
    Sweep(e, "lowpass1:fc=1000", Settings(stepped));
    const TSinTable& t = e.results.Fundamental;
    const int n = SinTableCount(t);
    ASSERT_EQ(n, 62);  // 19.95 Hz ... 22387 Hz by 1/6 octave: 10^(1.3 + 0.05 i)
    bool saw_1k = false;
    for (int i = 0; i < n; ++i) {
      const double f = t[i].Freq;
      const std::complex<double> h = 1.0 / std::complex<double>(1.0, f / 1000.0);
      SCOPED_TRACE(f);
      EXPECT_NEAR(GainDb(t[i]), 20 * std::log10(std::abs(h)), 0.05);
      EXPECT_NEAR(Deg(t[i]), std::arg(h) * 180 / std::numbers::pi, 0.5);
      if (std::abs(f - 1000.0) < 0.01) {
        saw_1k = true;
        EXPECT_NEAR(GainDb(t[i]), -3.01, 0.01);
        EXPECT_NEAR(Deg(t[i]), -45.0, 0.1);
      }
    }
    EXPECT_TRUE(saw_1k);
    // The curve in dBu reads the same at 1 kHz.
    const SinCurve c = BuildSinCurve(t, e.running, {});
    const int k = SinGridPointAtOrAbove(c.curve, 1000.0f, 0);
    EXPECT_NEAR(c.curve.Points[k], -3.01, 0.03);
  }
}

TEST_F(SinLab, ResistorReadsItsOhmsAtEveryStep) {
  for (const bool stepped : {true, false}) {
    SCOPED_TRACE(stepped ? "stepped" : "continuous");
    TSinEngine e;
    TSinSettings s = Settings(stepped);
    s.Unit = kSinOhm;
    Sweep(e, "resistor:r=100", s);
    const TSinTable& t = e.results.Fundamental;
    ASSERT_EQ(SinTableCount(t), 62);
    for (int i = 0; i < SinTableCount(t); ++i) {
      SCOPED_TRACE(t[i].Freq);
      EXPECT_NEAR(t[i].Re, 100.0, 0.5);
      EXPECT_NEAR(t[i].Im, 0.0, 0.5);
    }
  }
}

TEST_F(SinLab, SpeakerImpedancePeaksAtItsResonanceWithinOneStep) {
  const char* dut = "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133";
  TSinEngine e;
  TSinSettings s = Settings(true, 10, 1000, 3);
  s.Unit = kSinOhm;
  Sweep(e, dut, s);
  const TSinTable& t = e.results.Fundamental;
  int peak = 0;
  for (int i = 0; i < SinTableCount(t); ++i)
    if (std::hypot(t[i].Re, t[i].Im) > std::hypot(t[peak].Re, t[peak].Im)) peak = i;
  // The analytic peak, on a fine grid.
  const SpeakerParams p;
  double fpeak = 10, zmax = 0;
  for (double f = 10; f < 1000; f *= 1.0001) {
    if (std::abs(SpeakerImpedance(p, f)) > zmax) {
      zmax = std::abs(SpeakerImpedance(p, f));
      fpeak = f;
    }
  }
  const double step = SinGridRatio(3);
  EXPECT_LE(std::abs(std::log(t[peak].Freq / fpeak)), std::log(step)) << t[peak].Freq;
  EXPECT_NEAR(std::hypot(t[peak].Re, t[peak].Im), std::abs(SpeakerImpedance(p, t[peak].Freq)),
              zmax * 0.005);
}

// A driver in the board's 149.65 ohm divider rings at its resonance with the envelope time
// constant Q / (pi fs), Q being Qms in parallel with Qes raised by the divider (3.6 for the
// usual woofer, 6 for Qms 15): up to 65 ms, so at the middle of the usual burst the
// ringing has not died away, and near a sharp resonance it would be off by 3 to 15 %. Every
// step reads the driver's impedance at the frequency it played (48000 / samples per
// period; the table keeps the nominal one) within 0.2 %, and a driver that hardly rings
// costs almost no more playing than the usual bursts.
TEST_F(SinLab, SpeakerImpedanceIsReadAfterItsResonanceHasSettled) {
  struct Case {
    double fs, qms, qes;
    double most_extra;  // playing beyond the usual bursts, fraction
  };
  const Case cases[] = {
      {50, 2, 0.5, 0.02}, {50, 5, 0.5, 0.5}, {30, 15, 0.4, 2.5}, {80, 10, 0.8, 0.8}};
  for (const Case& c : cases) {
    SpeakerParams p;
    p.fs = c.fs;
    p.qms = c.qms;
    p.qes = c.qes;
    char dut[128];
    std::snprintf(dut, sizeof dut, "speaker:re=6,le=0.5e-3,fs=%g,qms=%g,qes=%g,vas=20,sd=0.0133",
                  c.fs, c.qms, c.qes);
    SCOPED_TRACE(dut);
    TSinEngine e;
    TSinSettings s = Settings(true, 10, 500, 3);
    s.Unit = kSinOhm;
    std::size_t played = 0;
    {
      HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0, .ideal_board = true});
      e.input_offset = 0;
      e.edited = s;
      SinSweep sweep(e);
      sweep.RunToEnd();
      ASSERT_TRUE(sweep.Done());
      played = sweep.PlayedSamples();
    }
    const TSinTable& t = e.results.Fundamental;
    const int n = SinTableCount(t);
    ASSERT_EQ(n, 137);  // 10 Hz ... 501.2 Hz by 1/24 octave
    std::size_t usual = 0;
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      const TSinStep& step = e.steps.Steps[n - 1 - i];
      usual += SinStepPlayLength(step.Length);
      const std::complex<double> z = SpeakerImpedance(p, 48000.0 / step.SamplesPerPeriod);
      const double got = std::hypot(t[i].Re, t[i].Im);
      SCOPED_TRACE(t[i].Freq);
      EXPECT_NEAR(got, std::abs(z), 0.002 * std::abs(z));
      EXPECT_NEAR(Deg(t[i]), std::arg(z) * 180 / std::numbers::pi, 0.2);
      worst = std::max(worst, std::abs(got / std::abs(z) - 1));
    }
    EXPECT_LE(played, static_cast<std::size_t>((1 + c.most_extra) * usual));
    std::printf("[ lab      ] %s: |Z| within %.3f %%, %.1f s played (usual bursts %.1f s)\n", dut,
                100 * worst, played / 48000.0, usual / 48000.0);
  }
}

TEST_F(SinLab, SecondHarmonicOfTheStaticNonlinearityAtFullScale) {
  TSinEngine e;
  TSinSettings s = Settings(true, 100, 2000, 0);
  // +12 dBu is the full-scale output (signal factor 1): range 1 takes its 3.08 V.
  Sweep(e, "distort:h2=0.01", s, 12.0f, 1);
  // y = x + 2 h2 x^2 on x = u sin: the 2nd harmonic is h2 u^2 against u, u the output's
  // peak relative to the nonlinearity's full scale.
  double u = 0;
  {
    HardwareSession hw(
        {.backend = "sim", .dut = "wire", .noise = 0, .ideal_board = true, .output_level = 12.0f});
    u = Board().SignalScale * CurrentVirtualLab()->OutputGain() / kSimMaxOutVolts;
  }
  const double want = 20 * std::log10(0.01 * u);
  EXPECT_NEAR(want, -40.0, 0.01);
  const TSinTable& f = e.results.Fundamental;
  const TSinTable& h2 = e.results.Harmonics[0];
  ASSERT_GT(SinTableCount(f), 10);
  for (int i = 0; i < SinTableCount(f); ++i) {
    SCOPED_TRACE(f[i].Freq);
    EXPECT_NEAR(Db(h2[i]) - Db(f[i]), want, 0.05);
    EXPECT_LT(Db(e.results.Harmonics[1][i]) - Db(f[i]), -80.0);  // no 3rd
  }
  EXPECT_FALSE(e.overload);
}

TEST_F(SinLab, GatedSweepOfADelayIsFlat) {
  TSinEngine e;
  TSinSettings s = Settings(true, 100, 20000, 0);
  s.Gated = 1;
  s.Hann = 1;  // what the settings dialog sets for a gated sweep
  s.Delay = 3.0f;
  Sweep(e, "delay:ms=3", s);
  const TSinTable& t = e.results.Fundamental;
  ASSERT_GT(SinTableCount(t), 20);
  for (int i = 0; i < SinTableCount(t); ++i) {
    SCOPED_TRACE(t[i].Freq);
    EXPECT_NEAR(GainDb(t[i]), 0.0, 0.1);
  }
}

TEST_F(SinLab, StoppingHalfWayLeavesThePreviousCurveAndSettings) {
  TSinEngine e;
  Sweep(e, "lowpass1:fc=1000", Settings(true, 100, 10000, 0));
  const TSinResults results = e.results;
  const TSinStepTable steps = e.steps;
  const TSinSettings running = e.running;
  TSinSettings edited = e.edited;
  edited.FreqMin = 20;
  edited.Unit = kSinOhm;
  edited.Date = 12345.5;
  e.edited = edited;
  {
    HardwareSession hw(
        {.backend = "sim", .dut = "highpass1:fc=500", .noise = 0, .ideal_board = true});
    SinSweep sweep(e);
    EXPECT_EQ(e.running.Unit, kSinOhm);  // the sweep runs with the edited settings
    for (int i = 0; i < sweep.StepCount() / 2; ++i) ASSERT_FALSE(sweep.Step());
    sweep.Stop();
    EXPECT_TRUE(sweep.Stopped());
    EXPECT_TRUE(sweep.Step());  // nothing more runs
  }
  EXPECT_EQ(e.results, results);
  EXPECT_EQ(e.steps, steps);
  EXPECT_EQ(e.running, running);
  EXPECT_EQ(e.edited, edited);
  EXPECT_TRUE(e.data_present);
}

TEST_F(SinLab, AutoDelayFindsTheDevicesDelay) {
  TSinEngine e;
  TSinSettings s = Settings(true, 1000, 4000, 0);
  s.Gated = 1;
  s.Hann = 1;
  s.AutoDelay = 1;
  Sweep(e, "delay:ms=2", s);
  // The first sample at a third of the peak lies within a sample or two of 96.
  EXPECT_NEAR(e.running.Delay, 2.0, 2.0 / 48);
  EXPECT_EQ(e.edited.Delay, e.running.Delay);
  for (int i = 0; i < SinTableCount(e.results.Fundamental); ++i)
    EXPECT_NEAR(GainDb(e.results.Fundamental[i]), 0.0, 0.1);
}

}  // namespace
}  // namespace vorn
