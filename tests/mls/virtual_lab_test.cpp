// Ground truth in the virtual lab: measured responses of known devices, noise off.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/level_calibration.h"
#include "hardware/parallel_port.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_engine.h"
#include "mls/mls_views.h"
#include "test_support.h"

namespace vorn {
namespace {

TMlsSettings Settings(int n, std::uint16_t fs, std::uint8_t unit = kMlsDbv) {
  TMlsSettings s;
  s.Size = n;
  s.Rate = fs;
  s.StartFreq = fs / 2400.0f;
  s.StopFreq = fs * 0.4654f;
  s.WindowStart = 0;
  s.WindowStop = n - 1;
  s.Window = kWinRectangular;
  s.Unit = unit;
  return s;
}

struct Measured {
  TMlsSettings s;
  TMlsArrays a;
  bool uncalibrated_impedance = false;
  MlsViewContext c() const { return ViewContextFor(s); }
  // A grid curve read at frequency f (linear between grid points).
  static float At(const TCurveRecord& r, double f) {
    const double x = 2048.0 * std::log(f / r.FirstX) / std::log(double(r.LastX) / r.FirstX);
    const int i = std::clamp(static_cast<int>(x), 0, 2046);
    const double t = x - i;
    return static_cast<float>(r.Points[i] * (1 - t) + r.Points[i + 1] * t);
  }
  float Magnitude(double f) const {
    return At(MagnitudeCurve(a.spectrum_re, a.spectrum_im, c()).curve, f);
  }
};

Measured Measure(const std::string& dut, const TMlsSettings& s, bool autorange = false) {
  const int range = Board().InputRange;
  Measured m;
  {
    HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0});
    LoadLevelCalibration();  // as the program does at start-up, once there is one
    TMlsEngine e;
    e.autorange = autorange;
    e.Measure(s);
    m = {s, e.arrays, e.uncalibrated_impedance};
  }
  Board().InputRange = range;  // autoranging moved the process-wide range
  return m;
}

class VirtualLab : public ::testing::Test {
 protected:
  // One data root for the suite so the calibration is run once.
  static void SetUpTestSuite() { root_ = std::make_unique<test::TempDataRoot>(); }
  static void TearDownTestSuite() {
    root_.reset();
    calibrated_ = false;
  }
  void SetUp() override { SetInstallDir(root_->path()); }
  static void Calibrate() {
    if (calibrated_) return;
    HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
    // The whole calibration: the board's gains first (autoranged measurements rest on
    // them), then the MLS loop.
    RunLevelCalibration();
    TMlsEngine e;
    std::vector<int> progress;
    e.callbacks.progress = [&](int pct, const std::string&) { progress.push_back(pct); };
    ASSERT_EQ(RunMlsCalibration(e).size(), 20u);
    for (std::uint16_t fs : {48000, 24000, 12000, 8000})
      for (int order = 12; order <= 16; ++order)
        EXPECT_TRUE(std::filesystem::exists(MlsCalibrationPath(fs, order))) << fs << " " << order;
    EXPECT_FALSE(std::filesystem::exists(MlsCalibrationPath(48000, 17)));
    ASSERT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress.front(), 2);
    EXPECT_EQ(progress[19], 97);
    EXPECT_EQ(progress.back(), 100);
    calibrated_ = true;
  }
  static void Uncalibrate() {
    std::filesystem::remove_all(root_->path() / "cal");
    std::filesystem::create_directories(root_->path() / "cal");
    calibrated_ = false;
  }
  static inline std::unique_ptr<test::TempDataRoot> root_;
  static inline bool calibrated_ = false;
};

TEST_F(VirtualLab, FirstOrderLowPassWithoutCalibration) {
  Uncalibrate();
  const Measured m = Measure("lowpass1:fc=1000", Settings(16384, 48000));
  EXPECT_FALSE(m.a.calibrated);
  EXPECT_NEAR(m.Magnitude(1000) - m.Magnitude(100), -2.97, 0.1);
  const MlsCurve ph = PhaseCurve(m.a.spectrum_re, m.a.spectrum_im, m.c(), true);
  EXPECT_NEAR(Measured::At(ph.curve, 1000), -45.0, 1.0);
}

TEST_F(VirtualLab, DelayReadsAsGroupDelay) {
  const Measured m = Measure("delay:ms=1", Settings(16384, 48000));
  const MlsCurve ph = PhaseCurve(m.a.spectrum_re, m.a.spectrum_im, m.c(), false);
  const MlsCurve gd = GroupDelayCurve(ph.curve);
  // Every grid point from 200 Hz to 10 kHz.
  const MlsViewContext c = m.c();
  int checked = 0;
  for (int i = 0; i < 2048; ++i) {
    const double f = GridFrequency(c.f1, c.f2, i);
    if (f < 200 || f > 10000) continue;
    EXPECT_NEAR(gd.curve.Points[i], 1.0, 0.02) << f << " Hz";
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(VirtualLab, OhmWithoutCalibrationIsNotAnImpedance) {
  Uncalibrate();
  const Measured r = Measure("resistor:r=100", Settings(4096, 48000, kMlsOhm));
  EXPECT_FALSE(r.a.calibrated);
  EXPECT_TRUE(r.uncalibrated_impedance);
  EXPECT_FALSE(Measure("wire", Settings(4096, 48000, kMlsDbv)).uncalibrated_impedance);
}

// The checks share one run of the calibration procedure (20 measurements).
// In the QC box's current-sense mode the impedance rests on the box model and the sense
// resistance of the External Hardware settings: Z = Rs (q V - H) / H with q = 9.865 for
// box models 3 and 6, else 3.11587. Each case against the first measurement.
TEST_F(VirtualLab, CurrentSenseTakesTheBoxAndResistanceOfTheHardwareSettings) {
  struct Restore {
    ~Restore() { ExternalHardware() = ExternalHardwareSettings{}; }
  } restore;
  TMlsSettings s = Settings(4096, 48000, kMlsOhm);
  s.ImpedanceMode = 1;
  struct Case {
    int model;
    float rs;
    double q;
  };
  auto measure = [&](const Case& c) {
    ExternalHardware().BoxModel = c.model;
    ExternalHardware().SenseResistor = c.rs;
    return Measure("resistor:r=100", s);
  };
  const Case base{1, 0.1f, 3.11587};
  const Measured b = measure(base);
  for (const Case& c : {Case{1, 0.2f, 3.11587}, Case{3, 0.1f, 9.865}, Case{6, 0.15f, 9.865}}) {
    const Measured m = measure(c);
    for (int k : {10, 100, 1000}) {
      const std::complex<double> zb(b.a.spectrum_re[k], b.a.spectrum_im[k]);
      const std::complex<double> z(m.a.spectrum_re[k], m.a.spectrum_im[k]);
      const std::complex<double> want =
          double(c.rs) * (c.q * (zb / double(base.rs) + 1.0) / base.q - 1.0);
      EXPECT_LT(std::abs(z / want - 1.0), 1e-3) << c.model << " " << c.rs << " bin " << k;
    }
  }
}

TEST_F(VirtualLab, AfterCalibration) {
  Calibrate();
  // A resistor in the board's divider reads its value in Ohm across the band, to 0.05 %
  // (autoranging, so a small resistor is not read through a coarse range).
  for (double ohm : {8.2, 100.0, 1000.0}) {
    const Measured r =
        Measure("resistor:r=" + std::to_string(ohm), Settings(16384, 48000, kMlsOhm), true);
    EXPECT_TRUE(r.a.calibrated);
    EXPECT_FALSE(r.uncalibrated_impedance);
    const MlsCurve z = MagnitudeCurve(r.a.spectrum_re, r.a.spectrum_im, r.c());
    for (int i = 0; i < 2048; ++i) {
      const double f = GridFrequency(z.curve.FirstX, z.curve.LastX, i);
      if (f < 20 || f > 20000) continue;
      EXPECT_NEAR(z.curve.Points[i] / ohm, 1.0, 5e-4) << ohm << " Ohm at " << f << " Hz";
    }
  }

  // A rising impedance reads its value at every rate below the band where the decimation
  // chain of the lower rates folds the device's response above fs / 2 back (there, at
  // 24 kHz, a 1 mH inductor reads up to 1 % off near 8.5 kHz; the chain, not the device).
  for (std::uint16_t fs : {48000, 24000, 12000, 8000}) {
    const Measured l = Measure("inductor:l=1e-3,r=0.5", Settings(16384, fs, kMlsOhm), true);
    const MlsCurve z = MagnitudeCurve(l.a.spectrum_re, l.a.spectrum_im, l.c());
    for (int i = 0; i < 2048; ++i) {
      const double f = GridFrequency(z.curve.FirstX, z.curve.LastX, i);
      if (f < 1000 || f > (fs == 48000 ? 20000 : 0.1 * fs)) continue;
      const double want = std::abs(std::complex<double>(0.5, 2 * std::numbers::pi * f * 1e-3));
      EXPECT_NEAR(z.curve.Points[i] / want, 1.0, 2e-3) << f << " Hz at " << fs;
    }
  }

  // The lower rates see the same relative response as the full rate up to 0.4 fs.
  const Measured full = Measure("lowpass1:fc=1000", Settings(16384, 48000));
  ASSERT_TRUE(full.a.calibrated);
  for (std::uint16_t fs : {24000, 12000, 8000}) {
    const Measured low = Measure("lowpass1:fc=1000", Settings(16384, fs));
    ASSERT_TRUE(low.a.calibrated);
    const double ref_full = full.Magnitude(100), ref_low = low.Magnitude(100);
    std::vector<double> freqs;
    for (double f = 20; f < 0.4 * fs; f *= 1.01) freqs.push_back(f);
    freqs.push_back(0.4 * fs);
    for (double f : freqs)
      EXPECT_NEAR(low.Magnitude(f) - ref_low, full.Magnitude(f) - ref_full, 0.2)
          << f << " Hz at " << fs;
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A loud output into the most sensitive range clips; autoranging backs off until it fits.
TEST(VirtualLabRange, OverloadAndAutorange) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
  // The board state is process-wide: put it back for the tests that follow.
  struct Restore {
    int range = Board().InputRange;
    float level = Board().OutputLevel;
    ~Restore() { Board().InputRange = range, Board().OutputLevel = level; }
  } restore;
  Board().OutputLevel = 6.0f;
  SetOutputLevel(Board().OutputLevel);
  Board().InputRange = -4;
  SetInputRange(Board().InputRange);
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStop = 4095;
  TMlsEngine e;
  e.MeasureOnce(s);
  EXPECT_TRUE(e.overload);

  e.autorange = true;
  int shown = -99;
  e.callbacks.input_range_shown = [&](int r) { shown = r; };
  e.MeasureOnce(s);
  EXPECT_FALSE(e.overload);
  EXPECT_GT(Board().InputRange, -4);
  EXPECT_EQ(shown, Board().InputRange);
}

}  // namespace
}  // namespace vorn
