// MLS on the virtual lab's generic audio interface after its calibration (the level step
// with the loop cable and voltmeter, then the MLS loop): a first-order low-pass reads its
// analytic response, with the interface's long round trip taken out.
#include <gtest/gtest.h>

#include <cmath>

#include "files/setup_file.h"
#include "generic_lab_support.h"
#include "hardware/generic_interface.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_engine.h"
#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"
#include "test_support.h"

namespace vorn {
namespace {

// A grid curve read at frequency f (linear between grid points).
float At(const TCurveRecord& r, double f) {
  const double x = 2048.0 * std::log(f / r.FirstX) / std::log(double(r.LastX) / r.FirstX);
  const int i = std::clamp(static_cast<int>(x), 0, 2046);
  const double t = x - i;
  return static_cast<float>(r.Points[i] * (1 - t) + r.Points[i + 1] * t);
}

TEST(MlsOnAGenericInterface, FirstOrderLowPassReadsItsCorner) {
  test::TempDataRoot root;
  GeneralSetup() = SetupRecord{};
  {
    HardwareSession hw(test::InterfaceLab());
    RunLevelCalibration(test::UserAtTheBench());
    TMlsEngine e;
    ASSERT_EQ(RunMlsCalibration(e).size(), 20u);
  }
  HardwareSession hw(test::InterfaceLab("lowpass1:fc=1000"));
  const GeneralSettings& g = GeneralSetup().General;
  ASSERT_TRUE(LoadInterfaceCalibration(g.CalibratedDevice, g.ConverterLatency));
  TMlsSettings s;
  s.Size = 16384;
  s.Rate = 48000;
  s.StartFreq = 20.0f;
  s.StopFreq = 22339.0f;
  s.WindowStart = 0;
  s.WindowStop = s.Size - 1;
  s.Window = kWinRectangular;
  s.Unit = kMlsDbv;
  TMlsEngine e;
  e.Measure(s);
  const MlsViewContext c = ViewContextFor(s);
  const TCurveRecord magnitude =
      MagnitudeCurve(e.arrays.spectrum_re, e.arrays.spectrum_im, c).curve;
  // A calibrated wire reads 1 / kMlsCalibrationScale at output level 0 dB; the low-pass
  // reads its analytic response below that.
  const double wire = -20.0 * std::log10(kMlsCalibrationScale);
  EXPECT_NEAR(At(magnitude, 1000) - wire, -3.0103, 0.05);
  EXPECT_NEAR(At(magnitude, 100) - wire, -0.0432, 0.05);
  const TCurveRecord phase = PhaseCurve(e.arrays.spectrum_re, e.arrays.spectrum_im, c, true).curve;
  EXPECT_NEAR(At(phase, 1000), -45.0, 1.0);
  GeneralSetup() = SetupRecord{};
}

}  // namespace
}  // namespace vorn
