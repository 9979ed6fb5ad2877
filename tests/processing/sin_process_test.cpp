// The processes on a stepped-sine point table, with references in stepped-sine files.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "files/file_header.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "processing/process_engine.h"
#include "processing/process_reference.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

using Cd = std::complex<double>;

// A table on a 1/6-octave grid from fmin with values v(f).
SinProcessTable Table(float fmin, int count, Cd (*v)(double), std::uint8_t unit = 1) {
  // Point i lies at fmin·2^(i/6). With fmin 20, i = 6 gives 40 Hz and i = 59 gives about 18 kHz.
  // FreqMax and Resolution are the same for every table, so only fmin and unit tell grids apart.
  SinProcessTable t;
  t.Unit = unit;
  t.FreqMin = fmin;
  t.FreqMax = 22388.0f;
  t.Resolution = 1;
  for (int i = 0; i < count; ++i) {
    const double f = fmin * std::pow(2.0, i / 6.0);
    const Cd z = v(f);
    t.Points.push_back(
        {static_cast<float>(f), static_cast<float>(z.real()), static_cast<float>(z.imag())});
  }
  return t;
}

// First-order fall: 1/(1 + j·f/500), whose magnitude is 1/√2 at 500 Hz.
Cd Falling(double f) {
  return Cd(1.0, 0.0) / Cd(1.0, f / 500.0);
}
// 3·(j·f/2000)/(1 + j·f/3000): a rising response with phase that changes over the band.
Cd Rising(double f) {
  return Cd(0.0, f / 2000.0) / Cd(1.0, f / 3000.0) * 3.0;
}

// The 57256-byte stepped-sine file holding the table (only the fields the tools read set).
std::filesystem::path SaveSin(const std::filesystem::path& path, const SinProcessTable& t) {
  // Layout: header, name and notes, then a 184-byte settings block (FreqMax at 8, FreqMin at 12,
  // resolution at 16, unit at 19). Next come 12028 zero bytes, the 7212-byte point table, and 8212
  // + 4·7212 = 37060 zero bytes. The total must come to 57256.
  RecordWriter w;
  WriteFileHeader(w);
  WriteNameNotes(w, path.filename().string(), "");
  std::vector<std::uint8_t> settings(184, 0);
  test::Put(settings, 8, t.FreqMax);
  test::Put(settings, 12, t.FreqMin);
  settings[16] = t.Resolution;
  settings[19] = t.Unit;
  w.Bytes(settings);
  w.Zeros(12028);
  w.Bytes(SinTableFromPoints(t.Points));
  w.Zeros(8212 + 4 * 7212);
  EXPECT_EQ(w.Size(), 57256u);
  WriteFileAtomic(path, w.Data());
  return path;
}

class SinProcess : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  ProcessPlace place_{root_ / "data"};

  // An empty file name makes the record a value process; any name makes it a file process.
  TProcessRecord Rec(std::uint8_t code, float v1, float v3 = 0, std::string file = {}) {
    TProcessRecord r;
    r.Code = code;
    r.Value1 = v1;
    r.Value3 = v3;
    r.Source = file.empty() ? kSourceValue : kSourceFile;
    r.FileName = std::move(file);
    return r;
  }
};

// 60 points at 12 bytes each use the first 720 bytes of the 7212-byte table; the rest must stay
// zero.
TEST_F(SinProcess, TableBytesRoundTrip) {
  const SinProcessTable t = Table(20, 60, Falling);
  const auto bytes = SinTableFromPoints(t.Points);
  ASSERT_EQ(bytes.size(), 7212u);
  EXPECT_EQ(SinPointsFromTable(bytes), t.Points);
  for (std::size_t i = 60 * 12; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// MulJw multiplies each point by j·f/1000 using that point's own frequency, and DivJw divides it
// back out. After both, the table must match the original within 1e-5, and frequencies are never
// changed.
TEST_F(SinProcess, PointOperationsUseEachPointsFrequency) {
  SinProcessTable t = Table(20, 60, Falling);
  const SinProcessTable before = t;
  ASSERT_TRUE(ExecuteSinProcess(Rec(kProcMulJw, 1000.0f), t, place_).ok);
  for (std::size_t i = 0; i < t.Points.size(); ++i) {
    const SinPoint& p = before.Points[i];
    const Cd e = Cd(p.Re, p.Im) * Cd(0, p.Freq / 1000.0);
    ASSERT_NEAR(std::abs(Cd(t.Points[i].Re, t.Points[i].Im) - e), 0, 1e-5 * std::abs(e)) << i;
    EXPECT_EQ(t.Points[i].Freq, p.Freq);
  }
  ASSERT_TRUE(ExecuteSinProcess(Rec(kProcDivJw, 1000.0f), t, place_).ok);
  for (std::size_t i = 0; i < t.Points.size(); ++i) {
    const SinPoint& p = before.Points[i];
    ASSERT_NEAR(std::abs(Cd(t.Points[i].Re - p.Re, t.Points[i].Im - p.Im)), 0, 1e-5) << i;
  }
  // The octave filter is not a stepped-sine operation.
  EXPECT_FALSE(ExecuteSinProcess(Rec(kProcFilter, 1000.0f), t, place_).ok);
}

// Dividing a table by a file of itself gives magnitude 1 at every point and marks the outcome
// relative.
TEST_F(SinProcess, DivisionByItselfAndGridChecks) {
  SinProcessTable t = Table(20, 60, Falling);
  const auto self = SaveSin(root_ / "self.sin", t);
  const ProcessOutcome o = ExecuteSinProcess(Rec(kProcDiv, 0, 0, self.string()), t, place_);
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(o.relative);
  for (const SinPoint& p : t.Points) ASSERT_NEAR(std::abs(Cd(p.Re, p.Im)), 1.0, 1e-6);

  struct Case {
    const char* name;
    SinProcessTable ref;
    std::uint8_t code;
    const char* text;
  };
  SinProcessTable other_res = Table(20, 60, Falling);
  other_res.Resolution = 2;
  // Refusals: a different start frequency or resolution gives kRefLimitsText, a different unit
  // gives kRefScaleText, and a calculator over unit 3 gives kRefVoltsText. Each leaves the table
  // untouched and shows exactly one message.
  const std::vector<Case> cases = {
      {"other start", Table(40, 60, Falling), kProcAdd, kRefLimitsText},
      {"other resolution", other_res, kProcMul, kRefLimitsText},
      {"other unit", Table(20, 60, Falling, 3), kProcSub, kRefScaleText},
      {"calculator over pascals", Table(20, 60, Falling, 3), kProcCi, kRefVoltsText},
  };
  const SinProcessTable good = Table(20, 60, Falling);
  for (const Case& c : cases) {
    const auto ref = SaveSin(root_ / "ref.sin", c.ref);
    SinProcessTable d = good;
    dialogs_.Clear();
    EXPECT_FALSE(ExecuteSinProcess(Rec(c.code, 0, 100.0f, ref.string()), d, place_).ok) << c.name;
    EXPECT_EQ(d, good) << c.name;
    ASSERT_EQ(dialogs_.Messages().size(), 1u) << c.name;
    EXPECT_EQ(dialogs_.Messages()[0].text, c.text) << c.name;
  }
  // An MLS file (or anything else) is no stepped-sine reference.
  std::vector<std::uint8_t> junk(30000, 0x41);
  // 30000 bytes of 0x41 are not a stepped-sine file, so the reference is refused with
  // kInvalidFileNameText.
  WriteFileAtomic(root_ / "junk.sin", junk);
  SinProcessTable d = good;
  dialogs_.Clear();
  EXPECT_FALSE(ExecuteSinProcess(Rec(kProcAdd, 0, 0, (root_ / "junk.sin").string()), d, place_).ok);
  EXPECT_EQ(d, good);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, kInvalidFileNameText);
}

// With ft = 200, the near grid 10·2^(i/6) first reaches 200 at i = 26 (about 201.6 Hz), and the
// far grid 50·2^(j/6) reaches it at j = 12 (exactly 200 Hz). The merge keeps near points 0 to 25,
// each divided by K, and then far points 12 to 59: 74 points in all.
TEST_F(SinProcess, MergeJoinsTheReferenceBelowTheTransition) {
  const SinProcessTable near = Table(10, 40, Rising);  // 10 Hz ... 1 kHz
  const auto ref = SaveSin(root_ / "near.sin", near);
  SinProcessTable far = Table(50, 60, Falling);  // 50 Hz ... 50 kHz grid, cut at 22 kHz below
  const SinProcessTable before = far;
  const float ft = 200.0f;
  ASSERT_TRUE(ExecuteSinProcess(Rec(kProcMerge, 0, ft, ref.string()), far, place_).ok);
  EXPECT_TRUE(dialogs_.Messages().empty());
  std::size_t i = 0, j = 0;
  while (near.Points[i].Freq < ft) ++i;
  while (before.Points[j].Freq < ft) ++j;
  ASSERT_EQ(far.Points.size(), i + (before.Points.size() - j));
  // K is the reference over the data at their first points at or above ft. Dividing by K lines the
  // reference up with the data at the joint.
  const Cd K =
      Cd(near.Points[i].Re, near.Points[i].Im) / Cd(before.Points[j].Re, before.Points[j].Im);
  for (std::size_t k = 0; k < i; ++k) {
    const Cd e = Cd(near.Points[k].Re, near.Points[k].Im) / K;
    EXPECT_EQ(far.Points[k].Freq, near.Points[k].Freq);
    ASSERT_NEAR(std::abs(Cd(far.Points[k].Re, far.Points[k].Im) - e), 0, 1e-5 * std::abs(e)) << k;
  }
  // From the joint up, the points are the original data, unchanged.
  for (std::size_t k = i; k < far.Points.size(); ++k)
    EXPECT_EQ(far.Points[k], before.Points[j + k - i]);
  // Continuous: across the joint the merged curve steps as the reference does there.
  auto c = [](const SinPoint& p) { return Cd(p.Re, p.Im); };
  // The step across the joint equals the reference's own step there, so scaling by K adds no jump.
  EXPECT_NEAR(std::abs(c(far.Points[i - 1]) / c(far.Points[i])),
              std::abs(c(near.Points[i - 1]) / c(near.Points[i])), 1e-5);

  // A reference starting above the transition: warned, merged once.
  SinProcessTable high = Table(300, 40, Rising);
  // The reference starts at 300 Hz, above ft. The merge still succeeds but shows one
  // kTransitionLowText warning.
  const auto ref_high = SaveSin(root_ / "high.sin", high);
  SinProcessTable d = before;
  dialogs_.Clear();
  EXPECT_TRUE(ExecuteSinProcess(Rec(kProcMerge, 0, ft, ref_high.string()), d, place_).ok);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, kTransitionLowText);
}

// A calculator whose reference file does not exist fails and leaves unit_ohm false. The table is
// unchanged and one ERROR message is shown.
TEST_F(SinProcess, CalculatorWithAFailedReferenceKeepsTheUnit) {
  SinProcessTable t = Table(20, 60, Falling);
  const SinProcessTable before = t;
  const ProcessOutcome o =
      ExecuteSinProcess(Rec(kProcCi, 0, 149.65f, (root_ / "none.sin").string()), t, place_);
  EXPECT_FALSE(o.ok);
  EXPECT_FALSE(o.unit_ohm);
  EXPECT_EQ(t, before);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].caption, "ERROR");
}

}  // namespace
}  // namespace vorn
