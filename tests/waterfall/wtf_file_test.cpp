/*
 * Round-trips waterfall documents through the .wtf file and its text export. Sample builds
 * documents whose curve values encode both grid index and curve index, so any misordered or
 * misplaced curve shows up in a comparison. The fixture points the data root at a temporary
 * directory and records dialogs, so each test can count the messages an open shows. Damaged files
 * are good saved files with single fields changed, at offsets from the layout: 260 header bytes,
 * 512 of name and notes, 1352 of settings, then 8212 per curve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "damaged_files.h"
#include "files/user_dialogs.h"
#include "record_bytes.h"
#include "test_support.h"
#include "waterfall/wtf_export.h"
#include "waterfall/wtf_file.h"

namespace vorn {
namespace {

// A document of m spectra needs m + 1 curves. Curve n holds 0.5 - 0.01 i - n, so at grid point 0
// curve 3 reads -2.50 and curve 0 reads 0.50.
WtfDocument Sample(int m) {
  WtfDocument d;
  d.settings.Spectra = m;
  d.settings.ZStep = 0.5f;
  d.settings.ZTop = 10.0f;
  d.settings.Date = 46000.75;
  d.name_notes.Notes = "tweeter, 50 cm";
  d.curves.resize(static_cast<std::size_t>(m) + 1);
  for (int n = 0; n <= m; ++n) {
    TCurveRecord& c = d.curves[n];
    c.FirstX = 20.0f;
    c.LastX = 22339.2f;
    c.UnitCode = kUnitDbspl;
    for (int i = 0; i < kCurvePoints; ++i) c.Points[i] = 0.5f - 0.01f * i - n;
  }
  return d;
}

class WtfFileTest : public ::testing::Test {
 protected:
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(WtfFileTest, SavedFileHasItsSizeAndReopensIdentically) {
  for (const int m : {1, 3, 30, 60}) {
    const WtfDocument d = Sample(m);
    const auto path = root / "sub.wtf";
    SaveWtfFile(path, d);
    // For m = 1 this is 260 + 512 + 1352 + 2 x 8212 = 18548 bytes; only the curve count changes
    // the size.
    EXPECT_EQ(std::filesystem::file_size(path), 260u + 512u + 1352u + (m + 1) * 8212u);
    WtfDocument back;
    ASSERT_EQ(OpenWtfFile(path, back).status, WtfOpenStatus::Loaded) << m;
    EXPECT_EQ(back.settings, d.settings);
    EXPECT_EQ(back.curves, d.curves);
    EXPECT_EQ(back.name_notes.Name, "sub.wtf");
    EXPECT_EQ(back.name_notes.Notes, d.name_notes.Notes);
    EXPECT_EQ(back.version, 650);
    // Saved again, the bytes are the same.
    const auto first = ReadFileBytes(path);
    SaveWtfFile(root / "again.wtf", back);
    auto second = ReadFileBytes(root / "again.wtf");
    // Only the stored name differs ("again.wtf" against "sub.wtf").
    EXPECT_EQ(second.size(), first.size());
    // The stored name is the 256 bytes right after the 260-byte header; copying it across makes
    // the comparison cover every other byte.
    std::memcpy(second.data() + 260, first.data() + 260, 256);
    EXPECT_EQ(second, first);
  }
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(WtfFileTest, CurvesThatDoNotMatchTheRecordAreNotSaved) {
  WtfDocument d = Sample(5);
  // With one curve short of Spectra + 1, saving is refused before any file is created.
  d.curves.pop_back();
  EXPECT_THROW(SaveWtfFile(root / "x.wtf", d), FileError);
  EXPECT_FALSE(std::filesystem::exists(root / "x.wtf"));
}

TEST_F(WtfFileTest, DamagedOldAndNewerFilesAreRefusedAndChangeNothing) {
  SaveWtfFile(root / "good.wtf", Sample(30));
  const auto good = ReadFileBytes(root / "good.wtf");
  WtfDocument loaded = Sample(3);
  const WtfDocument before = loaded;
  std::vector<test::DamagedFile> copies =
      test::DamagedCopies(good, {kHeaderSize + kNameNotesSize + 12, kWtfCurvesOffset, 30});
  // A record that cannot be drawn: an unknown mode, span or frequency range.
  for (const auto& [offset, value] : std::vector<std::pair<std::size_t, std::int32_t>>{
           {772 + 0, 30}, {772 + 4, 0}, {772 + 8, -1}}) {
    auto b = good;
    // Offset 772 = 260 + 512 starts the settings record, with span, start frequency and stop
    // frequency at 0, 4 and 8; an int32 of -1 has all bits set, which reads as a NaN float.
    test::Put(b, offset, value);
    copies.push_back({"field at " + std::to_string(offset), b, test::Damage::Damaged});
  }
  auto mode = good;
  mode[772 + 18] = 7;
  copies.push_back({"mode 7", mode, test::Damage::Damaged});
  for (const test::DamagedFile& c : copies) {
    // Each damage kind maps to one open status; anything neither damaged nor newer counts as not
    // compatible.
    const WtfOpenStatus want = c.damage == test::Damage::Damaged ? WtfOpenStatus::Damaged
                               : c.damage == test::Damage::NewerVersion
                                   ? WtfOpenStatus::NewerVersion
                                   : WtfOpenStatus::NotCompatible;
    WriteFileAtomic(root / "bad.wtf", c.bytes);
    dialogs.Clear();
    const WtfOpenResult r = OpenWtfFile(root / "bad.wtf", loaded);
    EXPECT_EQ(r.status, want) << c.name;
    ASSERT_EQ(dialogs.Messages().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
    if (want == WtfOpenStatus::NotCompatible) {
      EXPECT_EQ(dialogs.Messages()[0].text, "File not compatible!") << c.name;
    }
    // A refused open must leave the caller's document untouched, and the throwing reader must
    // refuse the same bytes.
    EXPECT_TRUE(loaded.settings == before.settings && loaded.curves == before.curves) << c.name;
    EXPECT_THROW(ReadWtfFile(root / "bad.wtf"), FileError) << c.name;
  }
  auto v600 = good;
  // An older version text still loads; only a missing file gives Unreadable.
  test::SetVersionText(v600, "6.0");
  WriteFileAtomic(root / "old.wtf", v600);
  EXPECT_EQ(OpenWtfFile(root / "old.wtf", loaded).status, WtfOpenStatus::Loaded);
  EXPECT_EQ(OpenWtfFile(root / "missing.wtf", loaded).status, WtfOpenStatus::Unreadable);
}

TEST_F(WtfFileTest, TextExportListsEverySliceFromTheEarliest) {
  WtfDocument d = Sample(3);
  // Step 8 takes every eighth of the 2048 grid points, giving 256 rows under the header.
  const std::string t = WtfExportText(d, 8);
  std::vector<std::string> lines;
  for (std::size_t p = 0, q; p < t.size(); p = q + 1) {
    q = t.find('\n', p);
    lines.push_back(t.substr(p, q - p));
  }
  ASSERT_EQ(lines.size(), 1u + 256u);
  EXPECT_EQ(lines[0], "Freq [Hz]       0.00 ms         0.50 ms         1.00 ms         1.50 ms");
  // Rows are grid points 0, 8, 16 ...: f = 20 x (22339.2 / 20)^(i / 2048); curve n holds
  // 0.5 - 0.01 i - n.
  EXPECT_EQ(lines[1], "20.00           -2.50           -1.50           -0.50           0.50");
  EXPECT_EQ(lines[2], "20.56           -2.58           -1.58           -0.58           0.42");
  // In file mode the header counts from ZStart in the unit of SetMiddle instead of 0 ms.
  d.settings.Mode = kWtfFile;
  d.settings.ZStart = 2.0f;
  d.settings.SetMiddle = "deg";
  const std::string all = WtfExportText(d, 1);
  EXPECT_EQ(all.substr(0, 40), "Freq [Hz]       2.00 deg        2.50 deg");
  // Step 1 gives all 2048 rows plus the header, each ending in a newline.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2049);
}

}  // namespace
}  // namespace vorn
