// The added-mass and known-volume derivations and the common step: hand-worked figures,
// the analytic driver with and without the added mass or the box, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "thiele_small/ts_derive.h"
#include "ts_test_support.h"

namespace vorn::test {
namespace {

// A free-air block as a successful computation leaves it.
TTSParams FreeAir(float fs) {
  TTSParams m;
  m.Fs = fs;
  m.Re = 6.0f;
  m.Qes = 0.5f;
  m.Qms = 5.0f;
  m.RES = 60.0f;
  m.ZMax = 66.0f;
  m.Diameter = 130.0f;
  return m;
}

TEST(TsAddedMass, TenGramsWithFiftyThenFortyHertz) {
  TTSParams m = FreeAir(50.0f), s;
  m.AddedMass = 10.0f;
  s.Fs = 40.0f;
  s.ZMax = 70.0f;
  const TSDeriveResult r = DeriveWithAddedMass(m, s);
  ASSERT_EQ(r.status, TSDeriveStatus::Done) << r.message;
  EXPECT_NEAR(m.Cms, 0.5699, 5e-5);
  EXPECT_NEAR(m.Mms, 17.778, 5e-4);
  EXPECT_EQ(m.FsAddedMass, 40.0f);
  EXPECT_EQ(m.ZMaxAddedMass, 70.0f);
  // SD of a 130 mm cone; the rest by the definitions of the quantities.
  const double sd = std::numbers::pi * 0.13 * 0.13 / 4.0;
  EXPECT_NEAR(m.SD, sd, 1e-7);
  EXPECT_NEAR(m.MMD, 17.778 - 0.566 * std::pow(sd, 1.5) * 1000.0, 5e-4);
  EXPECT_NEAR(m.VAS, sd * sd * 0.5699e-3 * 139636.48 * 1000.0, 1e-3);
  EXPECT_NEAR(m.CAS, m.VAS / 139636480.0, 1e-12);
  EXPECT_NEAR(m.MAS, 17.778e-3 / (sd * sd), 0.05);
  const double bl = std::pow(36.0 / 0.25 * 17.778 / 0.5699, 0.25);
  EXPECT_NEAR(m.BL, bl, 1e-3);
  EXPECT_NEAR(m.Rms, bl * bl / 60.0, 1e-4);
  EXPECT_NEAR(m.RAS, bl * bl / 60.0 / (sd * sd), 0.5);
}

TEST(TsKnownVolume, TwentyLitresWithFiftyThenSeventyHertz) {
  TTSParams m = FreeAir(50.0f), s;
  m.KnownVol = 20.0f;
  s.Fs = 70.0f;
  s.ZMax = 50.0f;
  ASSERT_EQ(DeriveWithKnownVolume(m, s).status, TSDeriveStatus::Done);
  EXPECT_NEAR(m.VAS, 19.2, 1e-4);
  EXPECT_EQ(m.FsKnownVol, 70.0f);
  EXPECT_EQ(m.ZMaxKnownVol, 50.0f);
  const double sd = std::numbers::pi * 0.13 * 0.13 / 4.0;
  const double cms = 19.2 / 139636480.0 * 1000.0 / (sd * sd);
  EXPECT_NEAR(m.Cms, cms, 1e-5);
  EXPECT_NEAR(m.Mms, 1e6 / (39.478417604357434 * 2500.0 * cms), 1e-3);
}

// The common step from hand values: Fs 50, VAS 20, Qes 0.5 give e0 = 4.8e-3, so
// eta = 0.48 % and dBSPL = 10 log10(4.8e-3) + 112.2 = 89.0124; BL 10 on Re 6 with Rms 1.
TEST(TsCommon, EfficiencySensitivityAndTotalResistances) {
  TTSParams m;
  m.Fs = 50.0f;
  m.VAS = 20.0f;
  m.Qes = 0.5f;
  m.Re = 6.0f;
  m.BL = 10.0f;
  m.Rms = 1.0f;
  m.SD = 0.0133f;
  m.RAS = 5000.0f;
  DeriveCommon(m);
  EXPECT_NEAR(m.Eta, 0.48, 1e-6);
  EXPECT_NEAR(m.dBSPL, 89.0124, 1e-4);
  EXPECT_NEAR(m.RMT, 100.0 / 6.0 + 1.0, 1e-5);
  EXPECT_NEAR(m.RAT, 100.0 / (6.0 * 0.0133 * 0.0133) + 5000.0, 1.0);
  // Without a volume there is no efficiency: nothing infinite is written.
  TTSParams z;
  z.Qes = 0.5f;
  z.Fs = 50.0f;
  DeriveCommon(z);
  EXPECT_EQ(z.dBSPL, 0.0f);
  EXPECT_EQ(z.Eta, 0.0f);
}

// The analytic driver measured in free air and with 10 g added (or on a 20 l box): the
// mechanical parameters come back as the model defines them.
TEST(TsSecondMeasurement, AnalyticDriverGivesItsMassComplianceAndVolume) {
  const SpeakerParams p;
  const SpeakerTruth t = Truth(p);
  const double diameter_mm = std::sqrt(4.0 * p.sd / std::numbers::pi) * 1000.0;
  for (bool mse : {false, true}) {
    for (TSMethod method : {TSMethod::AddedMass, TSMethod::KnownVolume}) {
      SCOPED_TRACE(std::string(mse ? "refined, " : "geometric, ") +
                   (method == TSMethod::AddedMass ? "added mass" : "known volume"));
      TTSParams m, s;
      m.Re = static_cast<float>(p.re);
      ASSERT_EQ(ComputeTsFromCurve(m, SpeakerCurve(p), mse, "").status, kTsOk);
      m.Diameter = static_cast<float>(diameter_mm);
      SpeakerParams q = p;
      if (method == TSMethod::AddedMass) {
        m.AddedMass = 10.0f;
        q.mass = 10.0;
      } else {
        m.KnownVol = 20.0f;
        q.box = 20.0;
      }
      int status = -1;
      const TSDeriveResult r =
          ApplySecondMeasurement(m, s, method, SpeakerCurve(q), mse, "", &status);
      ASSERT_EQ(r.status, TSDeriveStatus::Done) << r.message;
      EXPECT_EQ(status, kTsOk);
      EXPECT_EQ(s.Re, m.Re);
      EXPECT_NEAR(m.SD, p.sd, 1e-6);
      EXPECT_NEAR(m.VAS, p.vas, 0.03 * p.vas);
      EXPECT_NEAR(m.Cms, t.cms_m_per_n * 1000.0, 0.03 * t.cms_m_per_n * 1000.0);
      EXPECT_NEAR(m.Mms, t.mms_kg * 1000.0, 0.03 * t.mms_kg * 1000.0);
      EXPECT_NEAR(m.BL, t.bl, 0.03 * t.bl);
      EXPECT_NEAR(m.Rms, t.rms, 0.05 * t.rms);
      EXPECT_GT(m.dBSPL, 80.0f);
      if (method == TSMethod::AddedMass) {
        EXPECT_NEAR(m.FsAddedMass, p.fs * std::sqrt(t.mms_kg / (t.mms_kg + 0.01)), 0.3);
        EXPECT_EQ(m.FsKnownVol, 0.0f);
      } else {
        EXPECT_NEAR(m.FsKnownVol, p.fs * std::sqrt(2.0), 0.4);
        EXPECT_EQ(m.FsAddedMass, 0.0f);
      }
    }
  }
}

TEST(TsSecondMeasurement, RefusalsLeaveTheMainBlockAsItWas) {
  struct Case {
    const char* what;
    TSMethod method;
    float main_fs, second_fs;
    float amount, diameter;
    TSDeriveStatus status;
    const char* message;
  };
  const Case cases[] = {
      {"mass: same Fs", TSMethod::AddedMass, 50, 50, 10, 130, TSDeriveStatus::WrongSide,
       "Fs with Delta Mass cannot be higher than without!"},
      {"mass: higher Fs", TSMethod::AddedMass, 50, 60, 10, 130, TSDeriveStatus::WrongSide,
       "Fs with Delta Mass cannot be higher than without!"},
      {"volume: same Fs", TSMethod::KnownVolume, 50, 50, 20, 130, TSDeriveStatus::WrongSide,
       "Fs with Delta Compliance cannot be lower than without!"},
      {"volume: lower Fs", TSMethod::KnownVolume, 50, 40, 20, 130, TSDeriveStatus::WrongSide,
       "Fs with Delta Compliance cannot be lower than without!"},
      {"no free-air result", TSMethod::KnownVolume, 0, 70, 20, 130, TSDeriveStatus::NoMainResult,
       nullptr},
      {"no second result", TSMethod::AddedMass, 50, 0, 10, 130, TSDeriveStatus::NoSecondResult,
       nullptr},
      {"no mass", TSMethod::AddedMass, 50, 40, 0, 130, TSDeriveStatus::BadInput,
       "Invalid Input Values"},
      {"no diameter", TSMethod::KnownVolume, 50, 70, 20, 0, TSDeriveStatus::BadInput,
       "Invalid Input Values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTSParams m = FreeAir(c.main_fs), s;
    if (c.main_fs == 0) m.Qes = 0, m.RES = 0;
    m.Diameter = c.diameter;
    (c.method == TSMethod::AddedMass ? m.AddedMass : m.KnownVol) = c.amount;
    s.Fs = c.second_fs;
    s.ZMax = 40.0f;
    const TTSParams before = m;
    const TSDeriveResult r =
        c.method == TSMethod::AddedMass ? DeriveWithAddedMass(m, s) : DeriveWithKnownVolume(m, s);
    EXPECT_EQ(r.status, c.status);
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(r.caption, c.status == TSDeriveStatus::BadInput ? "WARNING" : "ERROR");
    EXPECT_TRUE(m == before);
  }
}

// A second curve without a usable resonance: the second block holds nothing stale, the
// main block keeps its figures.
TEST(TsSecondMeasurement, FailedSecondComputationDerivesNothing) {
  TTSParams m = FreeAir(50.0f), s;
  m.AddedMass = 10.0f;
  s.Fs = 40.0f;  // from an earlier, successful derivation
  s.Qms = 3.0f;
  const TTSParams before = m;
  SpeakerParams p;
  p.fs = 21.0;  // below 1.2 x 20 Hz: status 3
  int status = -1;
  const TSDeriveResult r =
      ApplySecondMeasurement(m, s, TSMethod::AddedMass, SpeakerCurve(p), false, "", &status);
  EXPECT_EQ(status, kTsResonanceOutOfRange);
  EXPECT_EQ(r.status, TSDeriveStatus::NoSecondResult);
  EXPECT_NE(r.message.find("no usable resonance"), std::string::npos) << r.message;
  EXPECT_TRUE(m == before);
  EXPECT_EQ(s.Qms, 0.0f);
  EXPECT_EQ(s.Re, 6.0f);
}

}  // namespace
}  // namespace vorn::test
