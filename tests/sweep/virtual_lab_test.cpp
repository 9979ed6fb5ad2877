// Ground truth in the virtual lab: the sweep against the MLS on the same linear devices,
// the harmonics of a known static nonlinearity and how they scale with level, and a
// distorting device measured by both techniques. Short sweeps: the lab computes every
// sample.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_engine.h"
#include "mls/mls_views.h"
#include "sweep/sweep_distortion.h"
#include "sweep/sweep_engine.h"
#include "sweep/sweep_signal.h"
#include "sweep/sweep_views.h"
#include "test_support.h"

namespace vorn {
namespace {

TSweepSettings ShortSweep() {
  TSweepSettings s;
  s.StartFreq = 5.0f;
  s.StopFreq = 24000.0f;
  s.Seconds = 0.5f;
  s.TailSeconds = 0.35f;
  s.Size = 16384;
  return s;
}

TMlsSettings MlsSettingsOfSize(int n) {
  TMlsSettings s = DefaultMlsSettings();
  SetMlsSize(s, n);
  s.Window = kWinRectangular;
  return s;
}

struct Lab {
  std::string dut;
  float level = 0.0f;  // dBu
  int range = 0;
  HardwareOptions Options() const {
    return {.backend = "sim",
            .dut = dut,
            .noise = 0,
            .ideal_board = true,
            .input_range = range,
            .output_level = level};
  }
};

// The linear response's spectrum as the MLS views get it; `drive` receives the peak at the
// output over the nonlinearity's full scale.
TMlsArrays SweepArrays(const Lab& lab, const TSweepSettings& s, TSweepResult* out = nullptr,
                       double* drive = nullptr) {
  HardwareSession hw(lab.Options());
  TSweepEngine e;
  MeasureSweep(e, s);
  EXPECT_FALSE(e.result.overload) << lab.dut;
  if (drive)
    *drive = CurrentVirtualLab()->OutputGain() * SweepAmplitude(Board().SignalScale) / 32767.0 /
             kSimMaxOutVolts;
  if (out) *out = e.result;
  return SweepViewArrays(e.result, SweepViewSettings(s));
}

TMlsArrays MlsArrays(const Lab& lab, const TMlsSettings& s) {
  HardwareSession hw(lab.Options());
  TMlsEngine e;
  e.Measure(s);
  return e.arrays;
}

// dB and degrees on the view's log grid.
struct Curves {
  TCurveRecord mag, phase;
};
Curves Read(const TMlsArrays& a, const TMlsSettings& s) {
  const MlsViewContext c = ViewContextFor(s);
  return {MagnitudeCurve(a.spectrum_re, a.spectrum_im, c).curve,
          PhaseCurve(a.spectrum_re, a.spectrum_im, c, true).curve};
}

class SweepLab : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
};

TEST_F(SweepLab, LinearDevicesReadAsTheirMlsMeasurement) {
  const TSweepSettings s = ShortSweep();
  const TMlsSettings view = SweepViewSettings(s);
  for (const char* dut :
       {"wire", "lowpass1:fc=1000", "highpass2:fc=100,q=0.707", "delay:ms=1", "resistor:r=100",
        "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133",
        "highpass2:fc=60+lowpass2:fc=8000,q=0.9"}) {
    SCOPED_TRACE(dut);
    const Curves sweep = Read(SweepArrays({dut}, s), view);
    const Curves mls = Read(MlsArrays({dut}, MlsSettingsOfSize(s.Size)), view);
    double worst_db = 0, worst_deg = 0;
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(view.StartFreq, view.StopFreq, i);
      if (f < 20 || f > 20000) continue;
      worst_db = std::max(worst_db, std::fabs(double(sweep.mag.Points[i]) - mls.mag.Points[i]));
      worst_deg = std::max(
          worst_deg,
          std::fabs(std::remainder(double(sweep.phase.Points[i]) - mls.phase.Points[i], 360.0)));
    }
    std::printf("%-60s sweep - MLS: %.4f dB, %.4f deg\n", dut, worst_db, worst_deg);
    EXPECT_LT(worst_db, 0.05);
    EXPECT_LT(worst_deg, 0.5);
  }
}

// distort: y = u + 2 h2 u^2 + 4 h3 u^3 on u = volts over the full-scale output peak. A
// sweep of peak a (in u) gives H2 / H1 = h2 a / (1 + 3 h3 a^2), H3 / H1 = h3 a^2 / (...).
TEST_F(SweepLab, HarmonicsOfAKnownNonlinearityAndTheirScalingWithLevel) {
  const double h2 = 0.1, h3 = 0.1;
  const std::string dut = "distort:h2=0.1,h3=0.1";
  TSweepSettings s = ShortSweep();
  s.StartFreq = 20.0f;
  s.StopFreq = 20000.0f;
  s.Seconds = 2.0f;  // harmonic responses of 2048 samples: resolved from 94 Hz
  const std::vector<double> f = {100, 200, 500, 1000, 2000, 5000};
  double level_db[2][2];  // [level][harmonic 2, 3]: mean measured ratio, dB
  const float levels[2] = {0.0f, -10.0f};
  for (int l = 0; l < 2; ++l) {
    SCOPED_TRACE(levels[l]);
    TSweepResult r;
    double a = 0;
    SweepArrays({dut, levels[l]}, s, &r, &a);
    const double fundamental = 1 + 3 * h3 * a * a;
    for (int k : {2, 3}) {
      const double want = (k == 2 ? h2 * a : h3 * a * a) / fundamental;
      const std::vector<double> ratio = HarmonicRatios(r, s, k, f);
      double sum = 0;
      int count = 0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        if (k * f[i] > s.StopFreq) continue;
        const double db = 20 * std::log10(ratio[i] / want);
        EXPECT_NEAR(db, 0.0, 0.3) << "H" << k << " at " << f[i] << " Hz";
        sum += 20 * std::log10(ratio[i]);
        ++count;
      }
      level_db[l][k - 2] = sum / count;
    }
    for (int k : {4, 5})
      for (double v : HarmonicRatios(r, s, k, std::vector<double>{100, 1000}))
        EXPECT_LT(v, 1e-4) << "H" << k;
  }
  // 10 dB less drive: the 2nd harmonic (relative to the fundamental) falls by 10 dB, the
  // 3rd by 20 dB.
  EXPECT_NEAR(level_db[0][0] - level_db[1][0], 10.0, 0.3);
  EXPECT_NEAR(level_db[0][1] - level_db[1][1], 20.0, 0.3);
}

// Through a distorting device the sweep's linear response is the device's linear part; an
// MLS of about the sweep's length spreads the distortion over its whole response. The
// README's chain with a stronger cubic term (an even term would also shift the output's
// mean while the sweep plays, a pedestal whose spectrum reaches the lowest frequencies).
TEST_F(SweepLab, DistortionStaysOutOfTheSweepsLinearResponseButNotOutOfTheMls) {
  const std::string linear = "highpass2:fc=60";
  const std::string dut = linear + "+distort:h3=0.05";
  const float level = 6.0f;
  const int range = 1;
  TSweepSettings s = ShortSweep();
  const TMlsSettings view = SweepViewSettings(s);
  const Dut analytic = Dut::Parse(linear, 48000.0);
  double a = 0;
  const Curves sweep = Read(SweepArrays({dut, level, range}, s, nullptr, &a), view);
  const Curves sweep_wire = Read(SweepArrays({"wire", level, range}, s), view);
  // The MLS period nearest the sweep's 0.5 s: 32767 samples, 0.68 s.
  const TMlsSettings ms = MlsSettingsOfSize(32768);
  const TMlsSettings mview = [&] {
    TMlsSettings v = ms;
    v.Unit = view.Unit;
    return v;
  }();
  const Curves mls = Read(MlsArrays({dut, level, range}, ms), mview);
  const Curves mls_wire = Read(MlsArrays({"wire", level, range}, ms), mview);
  // The cubic term adds 3 h3 b^2 to the fundamental of a sine of peak b at the stage: the
  // sweep reaches it at a |H(f)|.
  auto linear_part_db = [&](double f) {
    const double h = std::abs(analytic.Response(f));
    return 20 * std::log10(h * (1 + 3 * 0.05 * a * a * h * h));
  };
  double sweep_worst = 0, mls_worst = 0;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double f = GridFrequency(view.StartFreq, view.StopFreq, i);
    if (f < 20 || f > 20000) continue;
    const double want = linear_part_db(f);
    sweep_worst = std::max(
        sweep_worst, std::fabs(double(sweep.mag.Points[i]) - sweep_wire.mag.Points[i] - want));
    const double fm = GridFrequency(mview.StartFreq, mview.StopFreq, i);
    const double want_m = linear_part_db(fm);
    mls_worst =
        std::max(mls_worst, std::fabs(double(mls.mag.Points[i]) - mls_wire.mag.Points[i] - want_m));
  }
  std::printf(
      "distorting device, worst deviation from its linear part 20 Hz - 20 kHz: "
      "sweep %.3f dB, MLS (32k) %.3f dB\n",
      sweep_worst, mls_worst);
  RecordProperty("sweep_worst_db", std::to_string(sweep_worst));
  RecordProperty("mls_worst_db", std::to_string(mls_worst));
  EXPECT_LT(sweep_worst, 0.1);
  EXPECT_GT(mls_worst, 3 * sweep_worst);
}

// A pure 3rd-harmonic device: its distortion curve is flat at the analytic level over the
// whole band it is drawn on, and that band ends where 3 f meets the sweep's fade-out (a
// sweep still at full level there; a harmonic above it would be divided by the fading
// sweep and climb). Each harmonic's band ends at its own fraction of that frequency.
TEST_F(SweepLab, DistortionCurveIsFlatUpToTheTopOfItsBand) {
  const double h3 = 0.01;
  TSweepSettings s = DefaultSweepSettings();
  s.Seconds = 1.0f;  // harmonic responses of 1024 samples: resolved from 187.5 Hz
  s.TailSeconds = 0.5f;
  const TMlsSettings view = SweepViewSettings(s);
  TSweepResult r;
  double a = 0;
  SweepArrays({"distort:h3=0.01"}, s, &r, &a);
  const double want = 20 * std::log10(h3 * a * a / (1 + 3 * h3 * a * a));
  const SweepPlan plan = PlanSweep(s);
  // The fade-out begins 1/24 octave below f2.
  EXPECT_NEAR(plan.FullLevelHigh(), s.StopFreq * std::exp2(-1.0 / 24), 5.0);
  for (int k = 2; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const HarmonicBand band = HarmonicBandOf(r, s, k);
    EXPECT_DOUBLE_EQ(band.lo, 187.5);
    EXPECT_DOUBLE_EQ(band.hi, plan.FullLevelHigh() / k);
    // Measured at the top of the band, not a hair above it.
    const std::vector<double> edge =
        HarmonicRatios(r, s, k, std::vector<double>{band.hi, band.hi * (1 + 1e-12)});
    EXPECT_FALSE(std::isnan(edge[0]));
    EXPECT_TRUE(std::isnan(edge[1]));
    const TCurveRecord c = HarmonicDistortionCurve(r, s, k, view.StartFreq, view.StopFreq);
    EXPECT_NEAR(c.FirstX, band.lo, 1e-3);
    EXPECT_NEAR(c.LastX, band.hi, 2e-6 * band.hi);
    if (k != 3) continue;
    float lowest = 1e9f, highest = -1e9f;
    for (float v : c.Points) lowest = std::min(lowest, v), highest = std::max(highest, v);
    std::printf("3rd harmonic %.2f ... %.2f dB, analytic %.2f dB, up to %.1f Hz\n", lowest, highest,
                want, c.LastX);
    EXPECT_NEAR(lowest, want, 0.3);
    EXPECT_NEAR(highest, want, 0.3);
  }
  // A view that ends below the band draws the curve up to the view's end; one that starts
  // above it draws nothing.
  EXPECT_EQ(HarmonicDistortionCurve(r, s, 3, 100.0f, 5000.0f).LastX, 5000.0f);
  EXPECT_TRUE(HarmonicDistortionCurve(r, s, 3, 8000.0f, 20000.0f).IsEmpty());
}

}  // namespace
}  // namespace vorn
