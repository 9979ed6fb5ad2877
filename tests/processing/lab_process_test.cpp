// Processes on measurements of known devices in the virtual lab (noise off).
#include <gtest/gtest.h>

#include <cmath>

#include "files/user_dialogs.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "mls/mls_engine.h"
#include "mls/mls_views.h"
#include "process_test_support.h"
#include "processing/process_engine.h"
#include "test_support.h"

namespace vorn {
namespace {

// Measures `dut` on the simulated backend with noise off. The session only lives until the
// function returns, so the arrays are copied out while it is still open. Unlike the virtual lab's
// helper, it neither loads a level calibration nor autoranges.
test::MlsData Measure(const std::string& dut, const TMlsSettings& s) {
  test::MlsData m{s, {}};
  HardwareSession hw({.backend = "sim", .dut = dut, .noise = 0});
  TMlsEngine e;
  e.Measure(s);
  m.a = e.arrays;
  return m;
}

// Members are built in the order they are declared. That puts the temporary root before `place_`,
// which is made from it, and `dialogs_` before `scoped_`, which takes it. Each test gets a fresh
// root and an empty list of recorded messages.
class LabProcess : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  ProcessPlace place_{root_ / "data"};
};

// A 1 ms delay line measured at 48 kHz. A time shift with `Value1` = 1.0 (ms) should bring the
// group delay to zero across 200 Hz to 10 kHz.
TEST_F(LabProcess, TimeShiftRemovesTheDelayOfADelayLine) {
  test::MlsData m = Measure("delay:ms=1", test::MlsSettingsFor(16384, 48000));
  TProcessRecord r;
  r.Code = kProcTimeShift;
  r.Value1 = 1.0f;
  // The process rewrites `m.s` and `m.a` in place, so the views below read the processed data.
  ASSERT_TRUE(ExecuteMlsProcess(r, m.s, m.a, place_).ok);
  const MlsViewContext c = ViewContextFor(m.s);
  const MlsCurve ph = PhaseCurve(m.a.spectrum_re, m.a.spectrum_im, c, false);
  const MlsCurve gd = GroupDelayCurve(ph.curve);
  int checked = 0;
  for (int i = 0; i < 2048; ++i) {
    const double f = GridFrequency(c.f1, c.f2, i);
    if (f < 200 || f > 10000) continue;
    ASSERT_NEAR(gd.curve.Points[i], 0.0, 0.02) << f << " Hz";
    ++checked;
  }
  // Requiring more than 1000 checked grid points keeps the test from passing with a band that
  // selects almost nothing.
  EXPECT_GT(checked, 1000);
}

// A 100 ohm resistor in the board's 149.65 ohm divider measured in dBV, and the wire as the
// reference: the constant-current calculator with the divider's resistance gives the load,
// the constant-voltage one with the load's gives the divider's.
TEST_F(LabProcess, ImpedanceCalculatorsOnAResistorInTheDivider) {
  // Measured in dBV so that the check on the unit below shows the calculator switched it to Ohm.
  const TMlsSettings s = test::MlsSettingsFor(16384, 48000, kMlsDbv);
  const test::MlsData resistor = Measure("resistor:r=100", s);
  // The calculators read their reference from a file (`Source = kSourceFile`), so the wire
  // measurement is saved first.
  const auto wire = test::SaveMls(root_ / "wire.mls", Measure("wire", s));
  struct Case {
    std::uint8_t code;
    float r;
    double expect;
  };
  // The expected values follow from the divider. The load reads H = 100 / 249.65 ≈ 0.4006 of the
  // wire. The current calculator with 149.65 Ohm gives 149.65 · 0.4006 / 0.5994 ≈ 100. The voltage
  // calculator with 100 Ohm gives 100 · 0.5994 / 0.4006 ≈ 149.65.
  for (const Case& c : {Case{kProcCi, 149.65f, 100.0}, Case{kProcCv, 100.0f, 149.65}}) {
    test::MlsData m = resistor;
    TProcessRecord r;
    r.Code = c.code;
    r.Source = kSourceFile;
    r.Value3 = c.r;
    r.FileName = wire.string();
    const ProcessOutcome o = ExecuteMlsProcess(r, m.s, m.a, place_);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(m.s.Unit, kMlsOhm);
    const MlsCurve z = MagnitudeCurve(m.a.spectrum_re, m.a.spectrum_im, ViewContextFor(m.s));
    int checked = 0;
    for (int i = 0; i < 2048; ++i) {
      const double f = GridFrequency(m.s.StartFreq, m.s.StopFreq, i);
      if (f < 20 || f > 20000) continue;
      // The tolerance is 0.5 % of the expected resistance at every grid point from 20 Hz to 20
      // kHz.
      ASSERT_NEAR(z.curve.Points[i], c.expect, 0.005 * c.expect) << int(c.code) << " " << f;
      ++checked;
    }
    EXPECT_GT(checked, 1900);
  }
  // Neither calculator may raise a warning or an error dialog.
  EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
}  // namespace vorn
