// An MLS measurement in the interchange formats, against a response known exactly: an
// impulse of a delayed, scaled unit sample is flat in magnitude with a phase falling
// linearly with frequency.
#include <gtest/gtest.h>

#include <cmath>

#include "interchange/frd.h"
#include "interchange/mls_interchange.h"
#include "interchange/wav.h"
#include "mls/mls_spectrum.h"
#include "test_support.h"

namespace vorn {
namespace {

constexpr int kDelay = 2;  // samples

MlsDocument DelayedImpulse(std::uint8_t unit) {
  MlsDocument d;
  d.settings = DefaultMlsSettings();
  d.settings.Unit = unit;
  d.arrays.Resize(d.settings.Size);
  d.arrays.impulse_re[kDelay] = 0.25f;
  d.arrays.RecomputePeak();
  GateAndWindow(d.arrays, d.settings);
  ForwardSpectrum(d.arrays);
  return d;
}

double Wrapped(double deg) {
  double w = std::fmod(deg + 180.0, 360.0);
  if (w < 0) w += 360.0;
  return w - 180.0;
}

TEST(MlsInterchange, ResponsePointsAreFlatWithTheDelaysPhase) {
  const MlsDocument d = DelayedImpulse(kMlsDbv);
  const std::vector<FrdPoint> pts = MlsResponsePoints(d, 48, false);
  // 20 Hz to the end of the log grid, ten octaves at 48 per octave.
  ASSERT_GE(pts.size(), 10u * 48);
  EXPECT_DOUBLE_EQ(pts.front().freq, d.settings.StartFreq);
  for (const FrdPoint& p : pts) {
    ASSERT_NEAR(p.value, pts.front().value, 1e-3) << p.freq;
    const double expected = Wrapped(-360.0 * p.freq * kDelay / d.settings.Rate);
    // Compare on the circle, so -179.9 and 179.9 are 0.2 apart.
    ASSERT_NEAR(Wrapped(p.phase - expected), 0.0, 0.5) << p.freq;
  }
}

TEST(MlsInterchange, FrdFileReadsBackWithinTheRoundTripTolerance) {
  test::TempDir dir;
  const MlsDocument d = DelayedImpulse(kMlsDbv);
  const auto pts = MlsResponsePoints(d, 96, false);
  WriteFrdFile(dir / "r.frd", pts, MlsExportComment(d, false));
  const FrdTable back = ReadFrdFile(dir / "r.frd");
  ASSERT_EQ(back.points.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    ASSERT_NEAR(back.points[i].value, pts[i].value, 0.01);
    ASSERT_NEAR(back.points[i].phase, pts[i].phase, 0.1);
  }
}

TEST(MlsInterchange, VrmsIsWrittenInDecibels) {
  const auto lin = MlsResponsePoints(DelayedImpulse(kMlsVrms), 48, false);
  const auto db = MlsResponsePoints(DelayedImpulse(kMlsDbv), 48, false);
  ASSERT_EQ(lin.size(), db.size());
  EXPECT_NEAR(lin[100].value, db[100].value, 1e-3);
}

TEST(MlsInterchange, ImpulseWholeOrGated) {
  MlsDocument d = DelayedImpulse(kMlsDbv);
  EXPECT_EQ(MlsImpulseSamples(d, false), d.arrays.impulse_re);
  d.settings.WindowStart = 1;
  d.settings.WindowStop = 100;
  const auto gated = MlsImpulseSamples(d, true);
  ASSERT_EQ(gated.size(), 100u);
  EXPECT_FLOAT_EQ(gated[kDelay - 1], 0.25f);  // rectangular window, shifted to the gate
  test::TempDir dir;
  WriteWavFloat(dir / "ir.wav", gated, d.settings.Rate);
  EXPECT_EQ(ReadWav(dir / "ir.wav").samples[0], gated);
}

}  // namespace
}  // namespace vorn
