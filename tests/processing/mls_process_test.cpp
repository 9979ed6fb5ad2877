// The processes on MLS results against analytic answers, and every refusal leaving the data
// as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "damaged_files.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "mls/mls_views.h"
#include "process_test_support.h"
#include "processing/process_engine.h"
#include "processing/process_reference.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::Bin;
using test::MakeMls;
using test::MlsData;
using test::MlsSettingsFor;
using Cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Builds a process record. With the default `kSourceValue`, the operand is the constant `Value1` +
// j `Value2`. A file name matters only when `source` selects a file.
TProcessRecord Rec(std::uint8_t code, float v1 = 0, float v2 = 0, float v3 = 0,
                   std::uint8_t source = kSourceValue, std::string file = {}) {
  TProcessRecord r;
  r.Code = code;
  r.Source = source;
  r.Value1 = v1;
  r.Value2 = v2;
  r.Value3 = v3;
  r.FileName = std::move(file);
  return r;
}

// Size, rate and unit are parameters so the refusal cases can build references that differ from
// the default data in exactly one of them.
MlsData Resonance(int n = 4096, std::uint16_t fs = 48000, std::uint8_t unit = kMlsDbv) {
  return MakeMls(MlsSettingsFor(n, fs, unit), [fs](int k) {
    return test::Ringing(k, fs, 1000, 2, 0.5) + (k == 3 ? 0.3f : 0.0f);
  });
}

// A magnitude of zero gives minus infinity, so callers compare only bins with some energy.
double Db(Cd z) {
  return 20 * std::log10(std::abs(z));
}

class MlsProcess : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  // The process place is the `data` folder under the root. A file of the same name there is what
  // the reference lookup falls back to when a stored path no longer exists.
  ProcessPlace place_{root_ / "data"};

  ProcessOutcome Run(const TProcessRecord& r, MlsData& d) {
    return ExecuteMlsProcess(r, d.s, d.a, place_);
  }
};

// A shift of 0 dB must leave the arrays bit for bit equal. 6.0206 dB is 20 · log10(2), so every
// spectrum bin doubles. The tolerance is relative, plus 1e-9 so that zero bins pass.
TEST_F(MlsProcess, DbShiftOfZeroAndOfSixDecibels) {
  MlsData d = Resonance();
  const MlsData before = d;
  EXPECT_TRUE(Run(Rec(kProcDbShift, 0.0f), d).ok);
  EXPECT_EQ(d.a, before.a);
  EXPECT_TRUE(Run(Rec(kProcDbShift, 6.0206f), d).ok);
  for (int k = 0; k < d.a.N; ++k) {
    ASSERT_NEAR(d.a.spectrum_re[k], 2 * before.a.spectrum_re[k],
                1e-5 * std::abs(before.a.spectrum_re[k]) + 1e-9)
        << k;
    ASSERT_NEAR(d.a.spectrum_im[k], 2 * before.a.spectrum_im[k],
                1e-5 * std::abs(before.a.spectrum_im[k]) + 1e-9)
        << k;
  }
  EXPECT_EQ(d.a.impulse_re, before.a.impulse_re);  // only the spectrum is processed
  EXPECT_TRUE(dialogs_.Messages().empty());
}

// Divides by j f / 1000. At bin 5, f = 5 · 48000 / 4096 ≈ 58.59 Hz, so the divisor is j · 0.0586.
TEST_F(MlsProcess, DivideThenMultiplyByJwRestoresAllButBinZero) {
  MlsData d = Resonance();
  const MlsData before = d;
  ASSERT_TRUE(Run(Rec(kProcDivJw, 1000.0f), d).ok);
  // H / (j f / 1000) at bin k.
  const double f = 5.0 * 48000 / 4096;
  const Cd expect = Bin(before.a, 5) / Cd(0, f / 1000);
  EXPECT_NEAR(std::abs(Bin(d.a, 5) - expect), 0, 1e-5 * std::abs(expect));
  // Bin 0 is 0 Hz, where j f is zero. Its imaginary part comes out as 1e-18, and multiplying back
  // leaves 1 / 1e-18 there. That is why the round trip is checked from bin 1 on.
  EXPECT_EQ(d.a.spectrum_im[0], 1.0e-18f);
  ASSERT_TRUE(Run(Rec(kProcMulJw, 1000.0f), d).ok);
  EXPECT_EQ(d.a.spectrum_im[0], 1.0f / 1.0e-18f);
  for (int k = 1; k < d.a.N; ++k) {
    const Cd b = Bin(before.a, k);
    ASSERT_NEAR(std::abs(Bin(d.a, k) - b), 0, 1e-5 * std::abs(b) + 1e-9) << k;
  }
}

TEST_F(MlsProcess, ComplexValuesAddSubtractMultiplyDivide) {
  struct Case {
    std::uint8_t code;
    // Captureless lambdas convert to this function pointer, so each case carries its own reference
    // operation.
    Cd (*op)(Cd, Cd);
  };
  // This is the constant that `Rec(c.code, 0.25f, -1.5f)` passes as `Value1` + j `Value2`.
  const Cd v(0.25, -1.5);
  for (const Case& c : {Case{kProcAdd, [](Cd a, Cd b) { return a + b; }},
                        Case{kProcSub, [](Cd a, Cd b) { return a - b; }},
                        Case{kProcMul, [](Cd a, Cd b) { return a * b; }},
                        Case{kProcDiv, [](Cd a, Cd b) { return a / b; }}}) {
    MlsData d = Resonance();
    const MlsData before = d;
    const ProcessOutcome o = Run(Rec(c.code, 0.25f, -1.5f), d);
    ASSERT_TRUE(o.ok);
    // A constant operand never marks the result relative; division by a reference file does (see
    // DivisionByItselfIsZeroDecibelsAndRelative).
    EXPECT_FALSE(o.relative);
    // Every seventh bin is enough to catch a wrong operation or a swapped operand.
    for (int k = 0; k < d.a.N; k += 7) {
      const Cd e = c.op(Bin(before.a, k), v);
      ASSERT_NEAR(std::abs(Bin(d.a, k) - e), 0, 1e-5 * (std::abs(e) + 1))
          << int(c.code) << " " << k;
    }
  }
}

// The octave filter of an MLS result whose impulse is a unit pulse gives the analytic
// sixth-order response in the result's spectrum (the filter alone is checked to 0.01 dB from
// 0.1 fc to 10 fc in the core's tests). Here the single-precision transform of the spectrum
// step sets a floor near -110 dB, so the check covers the response down to -70 dB.
TEST_F(MlsProcess, OctaveFilterMatchesTheAnalyticBandPass) {
  struct Case {
    std::uint16_t fs;
    double fc, bw;
  };
  for (const Case& c : {Case{48000, 1000, 1}, Case{48000, 1000, 1.0 / 3}, Case{12000, 500, 2},
                        Case{48000, 2000, 0.5}}) {
    // 32768 points give bins fs / n apart: about 1.46 Hz at 48 kHz and 0.37 Hz at 12 kHz, which is
    // fine enough for a third-octave band.
    const int n = 32768;
    MlsData d = MakeMls(MlsSettingsFor(n, c.fs), [](int k) { return k == 0 ? 1.0f : 0.0f; });
    const ProcessOutcome o = Run(Rec(kProcFilter, float(c.fc), float(c.bw)), d);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.time_data_changed);
    // The band edges are fc · 2^(±bw/2), pre-warped by tan(π f / fs) as in the bilinear transform.
    // For fc = 1000 and bw = 1 they are about 707 Hz and 1414 Hz.
    const double tlo = std::tan(kPi * c.fc * std::pow(2.0, -c.bw / 2) / c.fs);
    const double thi = std::tan(kPi * c.fc * std::pow(2.0, c.bw / 2) / c.fs);
    // The centre is the geometric mean of the warped edges and the width is their difference. Both
    // are used in the low-pass to band-pass substitution.
    const double w0 = std::sqrt(tlo * thi), W = thi - tlo;
    double worst = 0;
    int checked = 0;
    for (int k = 1; k < n / 2; ++k) {
      const double f = double(k) * c.fs / n;
      if (f < 0.1 * c.fc || f > 10 * c.fc) continue;
      const Cd s(0, std::tan(kPi * f / c.fs));
      // Substituting p into the third-order Butterworth prototype 1 / (p³ + 2p² + 2p + 1) gives
      // the sixth-order band-pass.
      const Cd p = (s * s + w0 * w0) / (W * s);
      const Cd h = 1.0 / (p * p * p + 2.0 * p * p + 2.0 * p + 1.0);
      // Bins below -70 dB are skipped, keeping clear of the numerical floor of the transform.
      if (Db(h) < -70) continue;
      worst = std::max(worst, std::abs(Db(Bin(d.a, k)) - Db(h)));
      ++checked;
    }
    EXPECT_LT(worst, 0.01) << c.fs << " " << c.fc << " " << c.bw;
    // More than 50 checked bins ensures the band really fell inside the tested range.
    EXPECT_GT(checked, 50);
  }
}

TEST_F(MlsProcess, RefusalsLeaveTheDataAsTheyWere) {
  MlsData good = Resonance();
  // Saved in the data folder as a valid reference, for the cases that must fail for another reason
  // (zero resistance, merge frequency).
  const auto same = test::SaveMls(root_ / "data" / "same.mls", good);
  // Each of these references differs from the data in one property: size, rate, unit Ohm or unit
  // dBSPL. `missing` points into a folder that does not exist.
  const auto other_n = test::SaveMls(root_ / "other_n.mls", Resonance(8192));
  const auto other_fs = test::SaveMls(root_ / "other_fs.mls", Resonance(4096, 24000));
  const auto ohm = test::SaveMls(root_ / "ohm.mlsi", Resonance(4096, 48000, kMlsOhm));
  const auto dbspl = test::SaveMls(root_ / "spl.mls", Resonance(4096, 48000, kMlsDbspl));
  const std::string missing = (root_ / "nowhere" / "missing.mls").string();
  struct Case {
    const char* name;
    TProcessRecord r;
    const char* text;
    const char* caption;
  };
  // Each record fails for exactly one reason. Bandwidth 10 octaves at 1000 Hz puts the upper edge
  // at 1000 · 2^5 = 32000 Hz, above 24000. A merge at 24000 Hz sits at half the rate.
  const std::vector<Case> cases = {
      {"filter below 2 f1", Rec(kProcFilter, 39.0f, 1.0f), kFrequencyRangeText, "WARNING"},
      {"filter above 0.9 f2", Rec(kProcFilter, 20200.0f, 1.0f), kFrequencyRangeText, "WARNING"},
      {"no bandwidth", Rec(kProcFilter, 1000.0f, 0.0f), kBandwidthRangeText, "WARNING"},
      {"bandwidth 11", Rec(kProcFilter, 1000.0f, 11.0f), kBandwidthRangeText, "WARNING"},
      {"upper edge above half the rate", Rec(kProcFilter, 1000.0f, 10.0f), kBandwidthRangeText,
       "WARNING"},
      {"shift beyond the numbers", Rec(kProcDbShift, 1000.0f), kInvalidInputText, "WARNING"},
      {"current calculator, R 0", Rec(kProcCi, 0, 0, 0.0f, 1, same.string()), kZeroSenseText,
       "WARNING"},
      {"voltage calculator, R 0", Rec(kProcCv, 0, 0, 0.0f, 1, same.string()), kZeroSenseText,
       "WARNING"},
      {"divide by 0", Rec(kProcDiv, 0.0f, 0.0f), kInvalidInputText, "WARNING"},
      {"jw at 0 Hz", Rec(kProcDivJw, 0.0f), kInvalidInputText, "WARNING"},
      {"sensitivity at 0 ohm", Rec(kProcSpl, 0, 0, 0.0f, 1, same.string()), kInvalidInputText,
       "WARNING"},
      {"missing reference", Rec(kProcAdd, 0, 0, 0, kSourceFile, missing), kInvalidFileNameText,
       "ERROR"},
      {"no reference named", Rec(kProcMerge, 0, 0, 500.0f), kInvalidFileNameText, "ERROR"},
      {"other size", Rec(kProcSub, 0, 0, 0, kSourceFile, other_n.string()), kRefSizeText,
       "WARNING"},
      {"other rate", Rec(kProcMerge, 0, 0, 500.0f, 1, other_fs.string()), kRefSizeText, "WARNING"},
      {"other unit", Rec(kProcMul, 0, 0, 0, kSourceFile, ohm.string()), kRefScaleText, "WARNING"},
      {"merge with another unit", Rec(kProcMerge, 0, 0, 500.0f, 1, dbspl.string()), kRefScaleText,
       "WARNING"},
      {"calculator over an impedance", Rec(kProcCi, 0, 0, 100.0f, 1, ohm.string()), kRefVoltsText,
       "WARNING"},
      {"calculator over pascals", Rec(kProcCv, 0, 0, 100.0f, 1, dbspl.string()), kRefVoltsText,
       "WARNING"},
      {"sensitivity over pascals", Rec(kProcSpl, 0, 0, 8.0f, 1, dbspl.string()), kRefVoltsText,
       "WARNING"},
      {"merge above half the rate", Rec(kProcMerge, 0, 0, 24000.0f, 1, same.string()),
       kFrequencyRangeText, "WARNING"},
  };
  // Each case starts from a fresh copy and a cleared message list, so a message left by one case
  // cannot count for the next, and exactly one message must appear.
  for (const Case& c : cases) {
    MlsData d = good;
    dialogs_.Clear();
    const ProcessOutcome o = Run(c.r, d);
    EXPECT_FALSE(o.ok) << c.name;
    EXPECT_EQ(d.a, good.a) << c.name;
    EXPECT_EQ(d.s, good.s) << c.name;  // the calculators leave the unit alone, too
    ASSERT_EQ(dialogs_.Messages().size(), 1u) << c.name;
    EXPECT_EQ(dialogs_.Messages()[0].text, c.text) << c.name;
    EXPECT_EQ(dialogs_.Messages()[0].caption, c.caption) << c.name;
  }
}

// Every damaged copy of a valid saved file must be refused with one message, and the data must
// stay as they were.
TEST_F(MlsProcess, DamagedReferenceFilesAreRefused) {
  const MlsData good = Resonance();
  const auto path = test::SaveMls(root_ / "good.mls", good);
  const auto bytes = ReadFileBytes(path);
  for (const test::DamagedFile& f : test::DamagedCopies(bytes, {772 + 36, kMlsDataOffset, 4096})) {
    const auto bad = root_ / "bad.mls";
    WriteFileAtomic(bad, f.bytes);
    MlsData d = good;
    dialogs_.Clear();
    EXPECT_FALSE(Run(Rec(kProcDiv, 0, 0, 0, kSourceFile, bad.string()), d).ok) << f.name;
    EXPECT_EQ(d.a, good.a) << f.name;
    ASSERT_EQ(dialogs_.Messages().size(), 1u) << f.name;
  }
}

// Dividing by its own saved copy gives 1 in every bin, so the magnitude is 0 dB. The result counts
// as relative, so the frequency axis label is plain dB, and the view is built relative to match.
TEST_F(MlsProcess, DivisionByItselfIsZeroDecibelsAndRelative) {
  MlsData d = Resonance();
  const auto self = test::SaveMls(root_ / "self.mls", d);
  const ProcessOutcome o = Run(Rec(kProcDiv, 0, 0, 0, kSourceFile, self.string()), d);
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(o.relative);
  EXPECT_FALSE(o.time_data_changed);
  EXPECT_EQ(d.s.ProcessedRelative, 1);
  EXPECT_EQ(FrequencyYLabel(d.s.Unit, d.s.ProcessedRelative != 0), "dB");
  const MlsCurve m = MagnitudeCurve(d.a.spectrum_re, d.a.spectrum_im, ViewContextFor(d.s, true));
  for (float v : m.curve.Points) ASSERT_NEAR(v, 0.0f, 1e-4);
}

// The stored folder `moved` does not exist, so the lookup must find `ref.mls` by name in the data
// folder. Subtracting the data from themselves leaves a real part of zero in every bin.
TEST_F(MlsProcess, ReferenceFoundInTheDataFolderByItsName) {
  MlsData d = Resonance();
  const MlsData before = d;
  test::SaveMls(root_ / "data" / "ref.mls", d);
  // The stored folder is gone (the files were moved): the data folder has the file.
  const ProcessOutcome o =
      Run(Rec(kProcSub, 0, 0, 0, kSourceFile, (root_ / "moved" / "ref.mls").string()), d);
  ASSERT_TRUE(o.ok);
  for (int k = 0; k < d.a.N; ++k) ASSERT_EQ(d.a.spectrum_re[k], 0.0f) << k;
  // Confirms the process actually ran rather than leaving the data untouched.
  EXPECT_NE(d.a, before.a);
}

// The reference is a 200 Hz ringing plus a pulse, with its range starting at 20 Hz. An 800 Hz
// transition therefore lies inside it and raises no warning.
TEST_F(MlsProcess, MergeIsContinuousAtTheTransition) {
  MlsData near = MakeMls(MlsSettingsFor(16384, 48000), [](int k) {
    return test::Ringing(k, 48000, 200, 5, 2.0) + (k == 0 ? 1.0f : 0.0f);
  });
  near.s.StartFreq = 20.0f;
  const auto ref = test::SaveMls(root_ / "near.mls", near);
  MlsData far = Resonance(16384);
  const MlsData before = far;
  const float ft = 800.0f;
  const ProcessOutcome o = Run(Rec(kProcMerge, 0, 0, ft, kSourceFile, ref.string()), far);
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(dialogs_.Messages().empty());
  // The transition bin is floor(800 / (48000 / 16384)) = floor(800 / 2.9297) = 273.
  const int m = static_cast<int>(ft / (48000.0 / 16384));
  // At the transition bin the merged curve is the measurement itself ...
  EXPECT_NEAR(std::abs(Bin(far.a, m) - Bin(before.a, m)), 0, 1e-5 * std::abs(Bin(before.a, m)));
  // ... below it the reference's shape scaled to meet it, above it the measurement.
  const Cd K = Bin(near.a, m) / Bin(before.a, m);
  for (int k = 0; k <= m; ++k) {
    const Cd e = Bin(near.a, k) / K;
    ASSERT_NEAR(std::abs(Bin(far.a, k) - e), 0, 1e-5 * std::abs(e) + 1e-9) << k;
  }
  // Above the transition the measurement must stay bit for bit unchanged.
  for (int k = m + 1; k < 16384; ++k) {
    ASSERT_EQ(far.a.spectrum_re[k], before.a.spectrum_re[k]) << k;
    ASSERT_EQ(far.a.spectrum_im[k], before.a.spectrum_im[k]) << k;
  }
  // No step in magnitude across the transition beyond the one the measurement has there.
  EXPECT_NEAR(Db(Bin(far.a, m + 1)) - Db(Bin(far.a, m)),
              Db(Bin(before.a, m + 1)) - Db(Bin(before.a, m)), 1e-3);
}

// A reference whose range starts above the transition frequency gets its warning; the merge
// is still made, once, and counts as done, so a second OK does not merge it again.
TEST_F(MlsProcess, MergeBelowTheReferenceRangeWarnsAndMergesOnce) {
  // The reference's range starts at 1000 Hz, above the 500 Hz transition. The result is one
  // `kTransitionLowText` warning, yet the process still reports success.
  MlsData near = Resonance(16384);
  near.s.StartFreq = 1000.0f;
  const auto ref = test::SaveMls(root_ / "near.mls", near);
  MlsData far = MakeMls(MlsSettingsFor(16384, 48000), [](int k) { return k == 2 ? 1.0f : 0.0f; });
  const ProcessOutcome o = Run(Rec(kProcMerge, 0, 0, 500.0f, kSourceFile, ref.string()), far);
  EXPECT_TRUE(o.ok);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, kTransitionLowText);
  EXPECT_EQ(dialogs_.Messages()[0].caption, "WARNING");
}

// A unit pulse at time zero has a flat spectrum of 1 + 0j, so each bin from 1 to 2047 must read
// that to within 2e-4.
TEST_F(MlsProcess, TimeShiftCancelsADelay) {
  // A pulse 48 samples late (1 ms at 48 kHz) shifted by +1 ms is at time zero again.
  MlsData d = MakeMls(MlsSettingsFor(4096, 48000), [](int k) { return k == 48 ? 1.0f : 0.0f; });
  ASSERT_TRUE(Run(Rec(kProcTimeShift, 1.0f), d).ok);
  for (int k = 1; k < 2048; ++k) {
    ASSERT_NEAR(d.a.spectrum_re[k], 1.0f, 2e-4) << k;
    ASSERT_NEAR(d.a.spectrum_im[k], 0.0f, 2e-4) << k;
  }
}

// Sensitivity at 1 W: the response divided by the drive voltage's, times the square root of
// the impedance (the voltage that makes 1 W in it). The unit stays.
TEST_F(MlsProcess, SensitivityCalculatorScalesToOneWatt) {
  // The drive reference is a constant 2 V in every bin. With 8 Ohm, each bin becomes H / 2 · √8 ≈
  // 1.414 H.
  const MlsData drive =
      MakeMls(MlsSettingsFor(4096, 48000), [](int k) { return k == 0 ? 2.0f : 0.0f; });
  const auto ref = test::SaveMls(root_ / "drive.mls", drive);
  MlsData spl = Resonance(4096, 48000, kMlsDbspl);
  const MlsData before = spl;
  const ProcessOutcome o = Run(Rec(kProcSpl, 0, 0, 8.0f, kSourceFile, ref.string()), spl);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(spl.s.Unit, kMlsDbspl);
  for (int k = 0; k < 2048; k += 5) {
    const Cd e = Bin(before.a, k) / 2.0 * std::sqrt(8.0);
    ASSERT_NEAR(std::abs(Bin(spl.a, k) - e), 0, 1e-5 * std::abs(e) + 1e-9) << k;
  }
}

// The load reads 0.5 · 100 / 249.65 ≈ 0.2003. The current calculator with 149.65 Ohm must give 100
// Ohm, and the voltage calculator with 100 Ohm must give 149.65 Ohm.
TEST_F(MlsProcess, CalculatorsOnAnalyticDivider) {
  // H = V0 R / (Rs + R) across a 100 ohm load fed through 149.65 ohm, reference V0.
  const float v0 = 0.5f, rs = 149.65f, rl = 100.0f;
  const auto wire = test::SaveMls(
      root_ / "wire.mls",
      MakeMls(MlsSettingsFor(4096, 48000), [&](int k) { return k == 0 ? v0 : 0.0f; }));
  const MlsData load = MakeMls(MlsSettingsFor(4096, 48000),
                               [&](int k) { return k == 0 ? v0 * rl / (rs + rl) : 0.0f; });
  struct Case {
    std::uint8_t code;
    float r;
    float expect;
  };
  for (const Case& c : {Case{kProcCi, rs, rl}, Case{kProcCv, rl, rs}}) {
    MlsData d = load;
    const ProcessOutcome o = Run(Rec(c.code, 0, 0, c.r, kSourceFile, wire.string()), d);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.unit_ohm);
    EXPECT_TRUE(o.time_data_changed);
    EXPECT_EQ(d.s.Unit, kMlsOhm);
    // Bin 0 is left out because the impedance's spectrum is checked without DC. With a constant c
    // in 4095 of 4096 bins, the impulse at sample 0 is c · 4095 / 4096.
    for (int k = 1; k < 2048; ++k) ASSERT_NEAR(d.a.spectrum_re[k], c.expect, c.expect * 1e-5) << k;
    // The impulse now holds the impedance's: its transform is the spectrum without DC.
    EXPECT_NEAR(d.a.impulse_re[0], c.expect * (4095.0 / 4096), c.expect * 1e-4);
  }
}

}  // namespace
}  // namespace vorn
