// The microphone settings as an MLS measurement in dBSPL sees them: the ticked channel's
// correction table is subtracted from the magnitude curve.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "files/user_dialogs.h"
#include "hardware/microphone.h"
#include "mls/mls_views.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(MlsMicCorrection, DbsplCurveLosesTheTablesStep) {
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped(dialogs);
  // 0 dB up to 1 kHz, 6 dB from 2 kHz, linear in log frequency between.
  std::ofstream(MicTablePath(MicInput::A)) << "freq dB deg\n100 0 0\n1000 0 0\n2000 6 -30\n";
  MicDialogFields f = MicDialogInitialFields();
  f.correction_a = true;
  ASSERT_TRUE(ApplyMicDialog(f));

  // A flat spectrum: every bin of power 1 (0 dB), so 94 dBSPL before the correction.
  const int n = 16384;
  std::vector<float> re(n, 1.0f), im(n, 0.0f);
  MlsViewContext c;
  c.N = n;
  c.unit = kMlsDbspl;
  const MlsCurve plain = MagnitudeCurve(re, im, c);
  c.mic = MicCorrectionFor(0);
  ASSERT_FALSE(c.mic.empty());
  const MlsCurve corrected = MagnitudeCurve(re, im, c);

  const double ratio = GridRatio(c.f1, c.f2);
  for (int m = 0; m < 2048; ++m) {
    const double fm = c.f1 * std::pow(ratio, m);
    const double step = 6.0 * std::clamp(std::log(fm / 1000.0) / std::log(2.0), 0.0, 1.0);
    ASSERT_NEAR(plain.curve.Points[m], 94.0, 1e-3) << fm;
    ASSERT_NEAR(corrected.curve.Points[m], 94.0 - step, 2e-3) << fm;
  }

  // Unticked: the same measurement is not corrected.
  f.correction_a = false;
  ASSERT_TRUE(ApplyMicDialog(f));
  EXPECT_TRUE(MicCorrectionFor(0).empty());
}

}  // namespace
}  // namespace vorn
