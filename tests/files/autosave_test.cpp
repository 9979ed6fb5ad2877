/*
 * Tests the 536-byte autosave definition record and the numbered series it drives.
 * EncodeAutoSaveDefinition fixes each field's offset, ApplyAutoSaveBytes reads a file's bytes back
 * into an existing record, and Save/LoadAutoSaveDefinition wrap both with a file. AutoSaveNumber
 * and AutoSaveBase turn Start and Increment into file names, and AutoSaveSeries::SaveNext counts
 * saves against TotalNumber, calling the writers a FakeWindow supplies. A refused read leaves the
 * record as it was, and a failed save leaves the count unchanged.
 */
#include "files/autosave.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files/record_io.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so saved contents can be compared exactly.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

using test::At;
using test::Put;

// Differs from a fresh record in every checked field, so a field read from the wrong offset shows
// up; TotalNumber -1 means no limit.
TAutoSaveDefinition EditedDefinition() {
  TAutoSaveDefinition d;
  d.Path = "/home/me/series";
  d.RootName = "spk";
  d.Start = 2.5f;
  d.Increment = 0.5f;
  d.TotalNumber = -1;
  d.SaveBinary = false;
  d.ExportAscii = true;
  d.MlsExportPoints = 3;
  return d;
}

TEST(AutoSaveDefinition, BytesOfTheRecord) {
  const std::vector<std::uint8_t> b = EncodeAutoSaveDefinition(EditedDefinition());
  // Layout: int32 size at 0; a length byte plus 255 characters each for Path at 4 and RootName at
  // 260; then Start, Increment and TotalNumber; the two flags at 528 and 529; two zero bytes; and
  // MlsExportPoints at 532.
  ASSERT_EQ(b.size(), 536u);
  EXPECT_EQ(At<std::int32_t>(b, 0), 536);
  EXPECT_EQ(b[4], 15);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[5]), 15), "/home/me/series");
  EXPECT_EQ(b[260], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[261]), 3), "spk");
  EXPECT_EQ(At<float>(b, 516), 2.5f);
  EXPECT_EQ(At<float>(b, 520), 0.5f);
  EXPECT_EQ(At<std::int32_t>(b, 524), -1);
  EXPECT_EQ(b[528], 0);
  EXPECT_EQ(b[529], 1);
  EXPECT_EQ(b[530], 0);
  EXPECT_EQ(b[531], 0);
  EXPECT_EQ(At<std::int32_t>(b, 532), 3);

  // A default record encodes Start 1, Increment 1, TotalNumber 10000, SaveBinary on, ASCII export
  // off and point choice 0.
  const TAutoSaveDefinition fresh;
  const std::vector<std::uint8_t> f = EncodeAutoSaveDefinition(fresh);
  EXPECT_EQ(At<float>(f, 516), 1.0f);
  EXPECT_EQ(At<float>(f, 520), 1.0f);
  EXPECT_EQ(At<std::int32_t>(f, 524), 10000);
  EXPECT_EQ(f[528], 1);
  EXPECT_EQ(f[529], 0);
  EXPECT_EQ(At<std::int32_t>(f, 532), 0);
}

TEST(AutoSaveDefinition, ProcessWideRecordStartsInTheDataFolder) {
  test::TempDataRoot root;
  EXPECT_EQ(fs::path(AutoSaveDefinition().Path).filename(), "data");
}

TEST(AutoSaveDefinition, SizeFieldRules) {
  const std::vector<std::uint8_t> whole = EncodeAutoSaveDefinition(EditedDefinition());
  struct Case {
    const char* name;
    std::int32_t size_field;
    std::size_t extra_bytes;  // after the record
    bool root_replaced;       // RootName lies at 260
  };
  // A size field above 536, with or without extra bytes after the record, still yields exactly the
  // 536-byte record. A size field of 260 covers Path only, so RootName and the later fields keep
  // their earlier values. Size reads 536 afterwards in every case.
  const Case cases[] = {
      {"exact", 536, 0, true},
      {"size over 536, longer file", 600, 64, true},
      {"huge size field", 0x7FFFFFFF, 0, true},
      {"size covering the path only", 260, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file = whole;
    Put<std::int32_t>(file, 0, c.size_field);
    file.insert(file.end(), c.extra_bytes, 0xEE);
    TAutoSaveDefinition d;
    d.RootName = "before";
    ApplyAutoSaveBytes(d, file);
    EXPECT_EQ(d.Size, 536);
    EXPECT_EQ(d.Path, "/home/me/series");
    if (c.root_replaced) {
      // Re-encoding matches the original bytes only if every field, RootName included, came from
      // the file.
      EXPECT_EQ(EncodeAutoSaveDefinition(d), whole);
    } else {
      EXPECT_EQ(d.RootName, "before");
      EXPECT_EQ(d.Start, 1.0f);
      EXPECT_EQ(d.TotalNumber, 10000);
    }
  }
}

TEST(AutoSaveDefinition, DamagedFilesLeaveTheRecord) {
  const TAutoSaveDefinition before = EditedDefinition();
  std::vector<std::uint8_t> negative = EncodeAutoSaveDefinition(before);
  Put<std::int32_t>(negative, 0, -5);
  // An empty file, three bytes and a negative size field each throw FileError and leave every
  // field as it was.
  const std::vector<std::vector<std::uint8_t>> bad = {{}, {1, 2, 3}, negative};
  for (const auto& bytes : bad) {
    TAutoSaveDefinition d = before;
    EXPECT_THROW(ApplyAutoSaveBytes(d, bytes), FileError);
    EXPECT_EQ(EncodeAutoSaveDefinition(d), EncodeAutoSaveDefinition(before));
  }
  // A file cut inside the record replaces only what it holds.
  std::vector<std::uint8_t> cut = EncodeAutoSaveDefinition(before);
  // 300 bytes end inside RootName's field, so Path is read while Start, beyond the cut, keeps its
  // default.
  cut.resize(300);
  TAutoSaveDefinition d;
  ApplyAutoSaveBytes(d, cut);
  EXPECT_EQ(d.Path, before.Path);
  EXPECT_EQ(d.Start, 1.0f);
  // A point choice no combo item has.
  std::vector<std::uint8_t> points = EncodeAutoSaveDefinition(before);
  // Point choice 7 is outside the accepted choices and is read as 0.
  Put<std::int32_t>(points, 532, 7);
  ApplyAutoSaveBytes(d, points);
  EXPECT_EQ(d.MlsExportPoints, 0);
}

TEST(AutoSaveDefinition, FileRoundTrip) {
  test::TempDir dir;
  const TAutoSaveDefinition d = EditedDefinition();
  SaveAutoSaveDefinition(d, dir / "series.asd");
  EXPECT_EQ(fs::file_size(dir / "series.asd"), 536u);
  TAutoSaveDefinition back;
  LoadAutoSaveDefinition(back, dir / "series.asd");
  EXPECT_EQ(EncodeAutoSaveDefinition(back), EncodeAutoSaveDefinition(d));
  TAutoSaveDefinition untouched = d;
  // A missing file throws and leaves the record unchanged.
  EXPECT_THROW(LoadAutoSaveDefinition(untouched, dir / "missing.asd"), FileError);
  EXPECT_EQ(EncodeAutoSaveDefinition(untouched), EncodeAutoSaveDefinition(d));
}

TEST(AutoSaveNaming, NumbersAndNames) {
  struct Case {
    float start, increment;
    std::vector<std::int64_t> numbers;
  };
  // Each number is 100 × (Start + k × Increment), rounded. For example, 0.125 + 1 × 0.25 gives
  // 37.5, which becomes 38, and a negative Increment runs below zero.
  const Case cases[] = {
      {1.0f, 1.0f, {100, 200, 300}},        {2.5f, 0.5f, {250, 300, 350}},
      {0.125f, 0.25f, {12, 38, 62}},  // 12.5, 37.5, 62.5: ties go to the even neighbour
      {5.0f, -2.0f, {500, 300, 100, -100}}, {0.1f, 0.1f, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    TAutoSaveDefinition d;
    d.Start = c.start;
    d.Increment = c.increment;
    for (std::size_t k = 0; k < c.numbers.size(); ++k) {
      EXPECT_EQ(AutoSaveNumber(d, static_cast<int>(k)), c.numbers[k]) << c.start << " k=" << k;
    }
  }
  TAutoSaveDefinition d;
  d.Path = "/m";
  d.RootName = "spk";
  // The base is Path joined with RootName, a space and the number, with no extension yet.
  EXPECT_EQ(AutoSaveBase(d, 0), fs::path("/m/spk 100"));
  EXPECT_EQ(AutoSaveBase(d, 2), fs::path("/m/spk 300"));
  // 1e20 × 100 does not fit the 64-bit number, so this throws FileError.
  d.Start = 1e20f;
  EXPECT_THROW(AutoSaveNumber(d, 0), FileError);
}

TEST(AutoSaveNaming, PathDisplay) {
  const std::string p24 = "/home/me/measure/abcdefg";
  ASSERT_EQ(p24.size(), 24u);
  // A path of 24 characters or fewer is shown whole.
  EXPECT_EQ(AutoSavePathDisplay(p24), p24);
  const std::string p30 = "/home/me/measurements/spk-2026";
  ASSERT_EQ(p30.size(), 30u);
  // A longer path shows "..." and its last 25 characters, so 30 characters become 28 and a
  // 25-character path also gives 28.
  EXPECT_EQ(AutoSavePathDisplay(p30), "..." + p30.substr(5));
  EXPECT_EQ(AutoSavePathDisplay(p30).size(), 28u);
  EXPECT_EQ(AutoSavePathDisplay(p24 + "h"), "..." + p24 + "h");
}

// Writers that store a text naming the measurement, like a window's save routines.
struct FakeWindow {
  int measurement = 0;
  // Supplies the binary extension, a writer for it, and an ASCII writer that also receives the
  // point choice; the ASCII file gets .txt.
  AutoSaveWriters Writers() {
    return {".mls", [this](const fs::path& p) { WriteFileAtomic(p, Bytes("mls", p)); },
            [this](const fs::path& p, int points) {
              WriteFileAtomic(p, Bytes("txt" + std::to_string(points), p));
            }};
  }
  // Builds text such as "txt2 of measurement 2", so each file shows which measurement wrote it;
  // the path is ignored.
  std::vector<std::uint8_t> Bytes(const std::string& kind, const fs::path&) const {
    const std::string s = kind + " of measurement " + std::to_string(measurement);
    return {s.begin(), s.end()};
  }
};

TEST(AutoSaveSeries, WritesNumberedFilesUpToTheTotal) {
  test::TempDir dir;
  TAutoSaveDefinition d;
  d.Path = dir.path().string();
  d.RootName = "spk";
  d.TotalNumber = 3;
  d.ExportAscii = true;
  d.MlsExportPoints = 2;
  AutoSaveSeries series;
  FakeWindow w;
  // With default Start and Increment the numbers are 100, 200 and 300. Each save writes .mls then
  // .txt, and series_complete turns true on the third, when the count reaches TotalNumber.
  for (w.measurement = 0; w.measurement < 3; ++w.measurement) {
    const AutoSaveStep step = series.SaveNext(d, w.Writers());
    const std::string n = std::to_string(100 * (w.measurement + 1));
    ASSERT_EQ(step.written.size(), 2u);
    EXPECT_EQ(step.written[0], dir / ("spk " + n + ".mls"));
    EXPECT_EQ(step.written[1], dir / ("spk " + n + ".txt"));
    EXPECT_TRUE(step.kept.empty());
    EXPECT_EQ(step.series_complete, w.measurement == 2);
  }
  // Once complete, SaveNext writes nothing and keeps reporting completion.
  const AutoSaveStep after = series.SaveNext(d, w.Writers());
  EXPECT_TRUE(after.written.empty());
  EXPECT_TRUE(after.series_complete);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"spk 100.mls", "spk 100.txt", "spk 200.mls",
                                             "spk 200.txt", "spk 300.mls", "spk 300.txt"}));
  EXPECT_EQ(Slurp(dir / "spk 300.txt"), "txt2 of measurement 2");
  series.Reset();
  EXPECT_EQ(series.Saved(), 0);
}

TEST(AutoSaveSeries, TotalZeroSavesNothingAndNegativeHasNoLimit) {
  test::TempDir dir;
  TAutoSaveDefinition d;
  d.Path = dir.path().string();
  d.RootName = "x";
  d.TotalNumber = 0;
  FakeWindow w;
  AutoSaveSeries none;
  // TotalNumber 0 is complete before any file is written.
  EXPECT_TRUE(none.SaveNext(d, w.Writers()).series_complete);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  d.TotalNumber = -1;
  AutoSaveSeries endless;
  // With TotalNumber -1 no call reports completion; the 20th save is number 2000.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(endless.SaveNext(d, w.Writers()).series_complete);
  EXPECT_TRUE(fs::exists(dir / "x 2000.mls"));
}

TEST(AutoSaveSeries, AnEarlierFileUnderTheNameIsKept) {
  test::TempDir dir;
  TAutoSaveDefinition d;
  d.Path = dir.path().string();
  d.RootName = "spk";
  Spit(dir / "spk 100.mls", "yesterday");
  Spit(dir / "spk 100.mls.~1~", "the day before");
  FakeWindow w;
  AutoSaveSeries series;
  // The earlier file is renamed to the first free suffix, ~2~, because ~1~ is taken. Only that
  // backup is reported in kept, and ~1~ is untouched.
  const AutoSaveStep step = series.SaveNext(d, w.Writers());
  ASSERT_EQ(step.kept.size(), 1u);
  EXPECT_EQ(step.kept[0], dir / "spk 100.mls.~2~");
  EXPECT_EQ(Slurp(dir / "spk 100.mls.~2~"), "yesterday");
  EXPECT_EQ(Slurp(dir / "spk 100.mls.~1~"), "the day before");
  EXPECT_EQ(Slurp(dir / "spk 100.mls"), "mls of measurement 0");
}

TEST(AutoSaveSeries, AFailedSaveKeepsTheNumber) {
  test::TempDir dir;
  TAutoSaveDefinition d;
  d.Path = (dir / "missing-folder").string();
  d.RootName = "spk";
  FakeWindow w;
  AutoSaveSeries series;
  // Writing into a missing folder throws, and the count stays at 0.
  EXPECT_THROW(series.SaveNext(d, w.Writers()), FileError);
  EXPECT_EQ(series.Saved(), 0);
  fs::create_directory(dir / "missing-folder");
  // The next attempt reuses number 100 rather than moving on to 200.
  EXPECT_EQ(series.SaveNext(d, w.Writers()).written.at(0), dir / "missing-folder" / "spk 100.mls");
}

}  // namespace
}  // namespace vorn
