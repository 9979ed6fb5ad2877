// The .sml file: its bytes, save and reopen, the version-4 reader and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "damaged_files.h"
#include "files/file_header.h"
#include "files/user_dialogs.h"
#include "record_bytes.h"
#include "test_support.h"
#include "thiele_small/ts_derive.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ts_report.h"
#include "ts_test_support.h"

namespace vorn::test {
namespace {

// A document as a whole session leaves it: free air, refined, then added mass.
TSDocument Session() {
  // Builds the document the file tests save and reopen: a free-air computation on the default
  // driver's impedance curve, then an added-mass measurement of the same driver. Both steps are
  // checked, so a derivation failure shows here and not as a confusing byte mismatch later.
  TSDocument d;
  d.Comment = "woofer, clamped";
  d.Main.Manufacturer = "Acme";
  d.Main.Model = "W130 <prototype>";
  d.Main.Re = 6.0f;
  SpeakerParams p;
  // The true flag and the fixed date string make the stored Date a known 19-character text, which
  // the byte test below checks at main block offset +512.
  EXPECT_EQ(ComputeTsFromCurve(d.Main, SpeakerCurve(p), true, "13-12-2026 01.02.03").status, kTsOk);
  d.Main.Diameter = 130.13f;
  d.Main.AddedMass = 10.0f;
  p.mass = 10.0;
  // The second curve is the same driver with 10 units of mass added, matching AddedMass = 10 set
  // just above, so the added-mass method fills d.Second with consistent figures.
  EXPECT_EQ(ApplySecondMeasurement(d.Main, d.Second, TSMethod::AddedMass, SpeakerCurve(p), true,
                                   "13-12-2026 01.05.00")
                .status,
            TSDeriveStatus::Done);
  return d;
}

// The expected size is the 780-byte header, then two 960-byte parameter blocks: 780 + 960 = 1740
// is where the second block starts, and 1740 + 960 = 2700 is the total.
TEST(TsFile, BytesFollowTheLayout) {
  const TSDocument d = Session();
  // Only the file name of the given path is stored: the name field at 260 holds the length 8 and
  // then "w130.sml", and the directories are dropped.
  const std::vector<std::uint8_t> b = EncodeSmlFile(d, "dir/ignored/w130.sml");
  ASSERT_EQ(b.size(), 2700u);
  // Texts are stored as a length byte followed by the characters; the first one, 11 characters
  // long, sits at byte 0.
  EXPECT_EQ(b[0], 11);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 12), "MERIDANTHOS");
  EXPECT_EQ(b[260], 8);
  EXPECT_EQ(std::string(b.begin() + 261, b.begin() + 269), "w130.sml");
  // The comment field starts 256 bytes after the name field, with its length byte at 516.
  EXPECT_EQ(b[516], d.Comment.size());
  // Bytes 772 to 779 separate the header texts from the main block and must stay zero.
  for (std::size_t i = 772; i < 780; ++i) EXPECT_EQ(b[i], 0) << i;
  // Main block at 780: texts at +0, +256, +512; Fs at +768, Re at +816, VAS at +848,
  // Z AVG at +912; the second block at 1740.
  EXPECT_EQ(b[780], 4);
  EXPECT_EQ(std::string(b.begin() + 781, b.begin() + 785), "Acme");
  EXPECT_EQ(b[780 + 256], d.Main.Model.size());
  // 19 is the length of the date text "13-12-2026 01.02.03", stored as the third text of the
  // block.
  EXPECT_EQ(b[780 + 512], 19);
  EXPECT_EQ(At<float>(b, 780 + 768), d.Main.Fs);
  EXPECT_EQ(At<float>(b, 780 + 772), d.Main.FsAddedMass);
  EXPECT_EQ(At<float>(b, 780 + 788), 130.13f);
  EXPECT_EQ(At<float>(b, 780 + 816), 6.0f);
  EXPECT_EQ(At<float>(b, 780 + 848), d.Main.VAS);
  EXPECT_EQ(At<float>(b, 780 + 884), d.Main.LCES);
  EXPECT_EQ(At<float>(b, 780 + 912), d.Main.ZAvg);
  // The fit figures in the spare bytes, then "valid" and "refined".
  EXPECT_EQ(At<float>(b, 780 + 916), d.Main.Fit.RmsOhm);
  EXPECT_EQ(At<float>(b, 780 + 920), d.Main.Fit.RmsPercent);
  EXPECT_EQ(At<float>(b, 780 + 924), d.Main.Fit.FromHz);
  EXPECT_EQ(At<float>(b, 780 + 928), d.Main.Fit.ToHz);
  // The fit's Valid and Refined flags are one byte each, and both are 1 after Session.
  EXPECT_EQ(b[780 + 932], 1);
  EXPECT_EQ(b[780 + 933], 1);
  // Everything after the two flags, up to the start of the second block, must be zero.
  for (std::size_t i = 780 + 934; i < 1740; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(At<float>(b, 1740 + 768), d.Second.Fs);
  // The second block also carries Re = 6 at its own +816.
  EXPECT_EQ(At<float>(b, 1740 + 816), 6.0f);
}

TEST(TsFile, SaveAndReopenReproduceTheReportExactly) {
  TempDataRoot root;
  TSDocument d = Session();
  const auto path = root / "w130.sml";
  // Saving also sets the document's Name from the path, as the next check shows.
  SaveSmlFile(path, d);
  EXPECT_EQ(d.Name, "w130.sml");
  EXPECT_EQ(std::filesystem::file_size(path), 2700u);
  RecordingDialogs dialogs;
  ScopedDialogs scope(dialogs);
  TSDocument back;
  ASSERT_EQ(OpenSmlFile(path, back).status, SmlOpenStatus::Loaded);
  // A file that loads cleanly raises no dialog at all.
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(back.Name, "w130.sml");
  EXPECT_EQ(back.Comment, d.Comment);
  // Both parameter blocks are compared as a whole, so any field the reader drops or the writer
  // skips fails here, not only the ones listed in the byte test.
  EXPECT_TRUE(back.Main == d.Main);
  EXPECT_TRUE(back.Second == d.Second);
  const std::string templ = LoadTsReportTemplate();
  const std::string report = FillTsReport(templ, d.Main, true);
  EXPECT_EQ(FillTsReport(templ, back.Main, true), report);
  // The report escapes the model's angle brackets as HTML entities, so the text read back must
  // survive that escaping unchanged.
  EXPECT_NE(report.find("W130 &lt;prototype&gt;"), std::string::npos);
  // Saving what was read gives the same bytes.
  const auto again = root / "again.sml";
  SaveSmlFile(again, back);
  std::vector<std::uint8_t> a = ReadFileBytes(path), b = ReadFileBytes(again);
  // The two files differ only in their stored names, "w130.sml" and "again.sml". The 256-byte name
  // field is copied from one into the other so the rest can be compared byte for byte.
  std::copy_n(a.begin() + 260, 256, b.begin() + 260);  // the names differ
  EXPECT_EQ(a, b);
}

// The damaged copies every file reader's tests share: cuts and foreign versions (a .sml
// file has no size field, so the copies with a changed size field do not apply).
TEST(TsFile, SharedDamagedCopiesAreRefusedOrReadAsTheirVersionSays) {
  TempDir dir;
  const std::vector<std::uint8_t> good = EncodeSmlFile(Session(), "x.sml");
  int checked = 0;
  // Each damaged copy carries its own expected outcome in c.damage. Copies whose name starts with
  // "size " are skipped, because this layout has no size field for them to alter.
  for (const DamagedFile& c : DamagedCopies(good, {kSmlMainOffset, kSmlMainOffset, 0})) {
    if (c.name.starts_with("size ")) continue;
    SCOPED_TRACE(c.name);
    ++checked;
    WriteFileAtomic(dir / "d.sml", c.bytes);
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    TSDocument d;
    // Setting "kept" beforehand lets the test tell whether a failed open touched the document.
    d.Comment = "kept";
    const SmlOpenResult r = OpenSmlFile(dir / "d.sml", d);
    switch (c.damage) {
      case Damage::Damaged:
      case Damage::NewerVersion:
        // Damaged files and files from a newer version are both refused outright.
        EXPECT_EQ(r.status, SmlOpenStatus::Refused);
        break;
      case Damage::TooOld:
        EXPECT_EQ(r.status, SmlOpenStatus::NotCompatible);
        EXPECT_EQ(r.message, "File not compatible!");
        break;
      // A version-4 copy is expected to raise the version-4 notice as its first message, whether
      // or not the conversion that follows succeeds.
      case Damage::Version4:  // read by the old layout, after the notice
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages()[0].text, "VORN Version 4 File!");
        break;
    }
    // Only a load that did not succeed is required to leave the caller's document as it was.
    if (r.status != SmlOpenStatus::Loaded) {
      EXPECT_EQ(d.Comment, "kept");
    }
  }
  // A lower bound guards against the skip above quietly removing most of the shared cases.
  EXPECT_GE(checked, 15);
}

// What a version-4 file holds: an old 256-byte header with the version text at 21, 60
// bytes of text, then the parameter record.
std::vector<std::uint8_t> Version4File(const char* version) {
  // The buffer is zero-filled, so every text and value not set below reads as empty or zero.
  std::vector<std::uint8_t> b(530, 0);
  SetVersionText(b, version);
  // The old parameter record starts at 316, after the 256-byte header and the 60 bytes of text.
  // The manufacturer is a length byte plus text, and the model's length byte follows 21 bytes
  // later.
  std::size_t at = 316;
  b[at] = 4;
  std::memcpy(b.data() + at + 1, "Acme", 4);
  b[at + 21] = 5;
  std::memcpy(b.data() + at + 22, "W-200", 5);
  // 21 + 33 = 54 bytes of texts, so the 29 floats start at 370 and end at 486.
  at += 21 + 33;
  // The order matters to the reader and to the checks below: for example index 0 is Fs = 50, index
  // 6 is ZMax = 66, index 12 is Re = 6, index 14 is Qms = 5, and index 28 is SD = 0.0133.
  const float values[29] = {50,      40,    0,     10,    0,      130,  66,      70,
                            0,       19.9f, 40.1f, 62.3f, 6,      1.2f, 5,       0.5f,
                            0.4545f, 0.81f, 12.5f, 7.6f,  20,     999,  0.0005f, 0.00048f,
                            1.4e-7f, 6800,  71,    15000, 0.0133f};
  for (float v : values) Put<float>(b, at, v), at += 4;
  return b;
}

TEST(TsFile, Version4FilesAreConvertedAfterTheirNotice) {
  TempDir dir;
  const auto path = dir / "old.sml";
  WriteFileAtomic(path, Version4File("4.10"));
  RecordingDialogs dialogs;
  ScopedDialogs scope(dialogs);
  TSDocument d;
  // The notice raised here is informational, not an error, and the load still succeeds.
  ASSERT_EQ(OpenSmlFile(path, d).status, SmlOpenStatus::Loaded);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "VORN Version 4 File!");
  EXPECT_EQ(dialogs.Messages()[0].caption, "INFO");
  EXPECT_TRUE(d.Version4);
  // The version text "4.10" is kept as the number 410.
  EXPECT_EQ(d.Version, 410);
  const TTSParams& m = d.Main;
  EXPECT_EQ(m.Manufacturer, "Acme");
  EXPECT_EQ(m.Model, "W-200");
  EXPECT_EQ(m.Fs, 50.0f);
  EXPECT_EQ(m.FsAddedMass, 40.0f);
  EXPECT_EQ(m.Re, 6.0f);
  EXPECT_EQ(m.F2, 62.3f);
  EXPECT_EQ(m.VAS, 20.0f);
  EXPECT_EQ(m.RAT, 15000.0f);  // read, not derived
  EXPECT_EQ(m.SD, 0.0133f);
  // The old file stores inductances in henries: 0.0005 H becomes 0.5 and 0.00048 H becomes 0.48.
  EXPECT_FLOAT_EQ(m.L1kHz, 0.5f);  // henries to millihenries
  EXPECT_FLOAT_EQ(m.L10kHz, 0.48f);
  // A version-4 record has no date text, so the reader stamps the current date; only its
  // 19-character length is stable enough to check.
  EXPECT_EQ(m.Date.size(), 19u);  // the current date
  // Derived: the circuit from Fs, Qms and ZMax - Re = 60; MMD, RMT, eta, dBSPL.
  EXPECT_FLOAT_EQ(m.RES, 60.0f);
  // With w0 = 2π·50 ≈ 314.16, CMES = Qms / (w0·RES) = 5 / 18849.6 ≈ 2.6526e-4, stored times 1e6 as
  // about 265.26. LCES = 1 / (w0²·CMES) ≈ 0.0382, stored times 1e3 as about 38.2.
  const double w0 = 2.0 * std::numbers::pi * 50.0, cmes = 5.0 / (w0 * 60.0);
  EXPECT_NEAR(m.CMES, cmes * 1e6, 1e-3);
  EXPECT_NEAR(m.LCES, 1.0 / (w0 * w0 * cmes) * 1e3, 1e-4);
  // Worked through: 0.0133^1.5 ≈ 0.001534, times 0.566 times 1000 ≈ 0.868, so MMD ≈ 12.5 - 0.868 =
  // 11.632.
  EXPECT_NEAR(m.MMD, 12.5 - 0.566 * std::pow(0.0133, 1.5) * 1000.0, 1e-4);
  // 7.6² / 6 + 1.2 = 9.6267 + 1.2 ≈ 10.827.
  EXPECT_NEAR(m.RMT, 7.6 * 7.6 / 6.0 + 1.2, 1e-4);
  EXPECT_NEAR(m.Eta, 0.48, 1e-5);
  EXPECT_NEAR(m.dBSPL, 89.0124, 1e-4);
  // A version-4 file yields no second block and no valid circuit fit.
  EXPECT_TRUE(d.Second == TTSParams{});
  EXPECT_FALSE(m.Fit.Valid);
}

TEST(TsFile, BadFilesAreRefusedAndLeaveTheDocumentAlone) {
  TempDir dir;
  const std::vector<std::uint8_t> good = EncodeSmlFile(Session(), "x.sml");
  auto with_version = [&](const char* text) {
    std::vector<std::uint8_t> b = good;
    SetVersionText(b, text);
    return b;
  };
  auto with_f32 = [&](std::size_t at, float v) {
    std::vector<std::uint8_t> b = good;
    Put<float>(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Only a substring of the message is checked, so the surrounding wording may change without
    // breaking the test.
    const char* message;  // part of it
    SmlOpenStatus status;
  };
  // Each corrupted copy changes just one thing in a good file: a cut length, the version text, or
  // a single float written at a main block offset (from 780) or a second block offset (from 1740).
  const std::vector<Case> cases = {
      {"empty", {}, "too short", SmlOpenStatus::Refused},
      {"header only",
       {good.begin(), good.begin() + 260},
       "2700 are expected",
       SmlOpenStatus::Refused},
      {"one byte short",
       {good.begin(), good.end() - 1},
       "2700 are expected",
       SmlOpenStatus::Refused},
      {"one byte long",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "2700 are expected", SmlOpenStatus::Refused},
      {"version 3", with_version("3.00"), "File not compatible!", SmlOpenStatus::NotCompatible},
      {"version text blank", with_version(""), "File not compatible!",
       SmlOpenStatus::NotCompatible},
      {"version 7", with_version("7.00"), "newer VORN version", SmlOpenStatus::Refused},
      {"version 4, short",
       [&] {
         // 400 bytes is below the 530 bytes the version-4 reader needs.
         auto b = Version4File("4.00");
         b.resize(400);
         return b;
       }(),
       "at least 530", SmlOpenStatus::Refused},
      {"version 4, Qms not a number",
       [&] {
         auto b = Version4File("4.00");
         // Qms is float 14 of the old record, at 316 + 54 + 56 = 426.
         Put<float>(b, 316 + 54 + 14 * 4, std::nanf(""));
         return b;
       }(),
       "parameters: Qms is not a number", SmlOpenStatus::Refused},
      {"Fs not a number", with_f32(780 + 768, std::nanf("")), "main block: Fs is not a number",
       SmlOpenStatus::Refused},
      {"infinite VAS", with_f32(1740 + 848, INFINITY), "second block: VAS is not a number",
       SmlOpenStatus::Refused},
      {"negative Re", with_f32(780 + 816, -6.0f), "Re is negative", SmlOpenStatus::Refused},
      {"Fs of a gigahertz", with_f32(780 + 768, 1e9f), "Fs lies beyond 1 MHz",
       SmlOpenStatus::Refused},
      {"negative fit", with_f32(780 + 916, -1.0f), "circuit-fit", SmlOpenStatus::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "bad.sml";
    WriteFileAtomic(path, c.bytes);
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    TSDocument d;
    d.Comment = "kept";
    // Fs = 42 serves as a second sentinel, showing that no block value leaks into the document
    // before the file is refused.
    d.Main.Fs = 42.0f;
    const SmlOpenResult r = OpenSmlFile(path, d);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    ASSERT_FALSE(dialogs.Messages().empty());
    // The shown error dialog carries exactly the returned message, under the caption "ERROR".
    EXPECT_EQ(dialogs.Messages().back().text, r.message);
    EXPECT_EQ(dialogs.Messages().back().caption, "ERROR");
    EXPECT_EQ(d.Comment, "kept");
    EXPECT_EQ(d.Main.Fs, 42.0f);
    // The lower-level reader reports the same files by throwing FileError instead of returning a
    // status.
    EXPECT_THROW(ReadSmlFile(path), FileError);
  }
  // A missing file, and a save that fails half-way, which keeps the file that was there.
  TSDocument d;
  EXPECT_EQ(OpenSmlFile(dir / "missing.sml", d).status, SmlOpenStatus::Refused);
  const auto kept = dir / "kept.sml";
  TSDocument s = Session();
  SaveSmlFile(kept, s);
  const std::vector<std::uint8_t> before = ReadFileBytes(kept);
  // The next write is made to fail partway through. The save must then throw and leave the earlier
  // file intact; -1 switches the injected failure off again.
  SetWriteFailureAfterForTesting(1000);
  TSDocument other;
  EXPECT_THROW(SaveSmlFile(kept, other), FileError);
  SetWriteFailureAfterForTesting(-1);
  EXPECT_EQ(ReadFileBytes(kept), before);
}

}  // namespace
}  // namespace vorn::test
