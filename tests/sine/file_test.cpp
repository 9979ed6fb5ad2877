// .sin/.sini files, the version-4 reader, the setup file, dump, unprocessed copy, text
// export and the calibration files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "damaged_files.h"
#include "files/file_header.h"
#include "files/user_dialogs.h"
#include "record_bytes.h"
#include "sine/sine_calibration.h"
#include "sine/sine_export.h"
#include "sine/sine_file.h"
#include "sine_test_data.h"
#include "test_support.h"

namespace vorn {
namespace {

// Snapshots every engine member that an open can change. The defaulted == compares them member by
// member, so a failed open can be checked to leave all of them untouched.
struct EngineState {
  TSinSettings running, edited;
  TSinStepTable steps;
  TSinResults results;
  bool data_present;
  explicit EngineState(const TSinEngine& e)
      : running(e.running),
        edited(e.edited),
        steps(e.steps),
        results(e.results),
        data_present(e.data_present) {}
  friend bool operator==(const EngineState&, const EngineState&) = default;
};

// Files written to fixed paths (setup, dump, calibration) land under the temporary root. scoped_
// is declared after dialogs_, so it is built from a recorder that already exists and installs it
// for the whole test.
class SinFiles : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
};

// Both the response and the impedance measurement encode to a fixed 57256 bytes. Decoding and
// encoding again must reproduce those bytes exactly, not just equal fields.
TEST_F(SinFiles, SaveAndReopenGiveTheSameMeasurement) {
  for (const bool ohm : {false, true}) {
    const SinMeasurement m = test::AnalyticSinMeasurement(ohm);
    const auto bytes = EncodeSinFile(m);
    ASSERT_EQ(bytes.size(), 57256u);
    const SinMeasurement back = DecodeSinFile(bytes, ".sin");
    EXPECT_EQ(back.name, m.name);
    EXPECT_EQ(back.notes, m.notes);
    EXPECT_EQ(back.settings, m.settings);
    EXPECT_EQ(back.steps, m.steps);
    EXPECT_EQ(back.results, m.results);
    EXPECT_EQ(back.curve, m.curve);
    EXPECT_EQ(EncodeSinFile(back), bytes);
  }
}

TEST_F(SinFiles, ImpedanceResultsGoToSini) {
  struct Case {
    std::string name;
    std::uint8_t unit;
    std::string written;
  };
  // An ohm measurement saved as .sin gets an "i" appended, and the case of the name is kept (.SIN
  // becomes .SINi). Other units, other extensions and names already ending in .sini are written as
  // given.
  const Case cases[] = {
      {"a.sin", kSinOhm, "a.sini"}, {"b.SIN", kSinOhm, "b.SINi"},  {"c.sin", kSinDbv, "c.sin"},
      {"d.dat", kSinOhm, "d.dat"},  {"e.sini", kSinOhm, "e.sini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SinMeasurement m = test::AnalyticSinMeasurement(c.unit == kSinOhm);
    m.settings.Unit = c.unit;
    const auto path = SaveSinFile(root_ / c.name, m);
    EXPECT_EQ(path.filename().string(), c.written);
    EXPECT_TRUE(std::filesystem::exists(root_ / c.written));
    EXPECT_EQ(ReadSinFile(path).name, c.written);  // the stored name is the file's
  }
}

TEST_F(SinFiles, OpenPutsTheFileIntoTheEngine) {
  const SinMeasurement m = test::AnalyticSinMeasurement();
  const auto path = SaveSinFile(root_ / "m.sin", m);
  TSinEngine e;
  e.edited.MagTop = 77;
  // The third argument false copies the file's settings into both running and edited, so the
  // MagTop of 77 is overwritten. Passing true keeps the engine's MagTop and XStart in running.
  const SinOpenResult r = OpenSinFile(e, path, false);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.notes, m.notes);
  EXPECT_TRUE(e.data_present);
  EXPECT_EQ(e.running, m.settings);
  EXPECT_EQ(e.edited, m.settings);
  EXPECT_EQ(e.results, m.results);
  EXPECT_TRUE(dialogs_.Messages().empty());
  // With the application's auto-scale off the ranges in use stay.
  TSinEngine k;
  k.edited.MagTop = 77;
  k.edited.XStart = 100;
  ASSERT_TRUE(OpenSinFile(k, path, true).loaded);
  EXPECT_EQ(k.running.MagTop, 77);
  EXPECT_EQ(k.running.XStart, 100);
}

TEST_F(SinFiles, VersionFourFilesWithAndWithoutDistortion) {
  struct Case {
    const char* name;
    bool imp, distortion;
  };
  // Version-4 response (.FRS) and impedance (.IMP) files with 70 points each. The settings are
  // filled with fixed values by file type: ohm, 50 to 0 and a rise of 30 for impedance, dBSPL, 100
  // to 50 and a rise of 20 for response.
  for (const Case& c : {Case{"old.FRS", false, true}, Case{"old2.frs", false, false},
                        Case{"old.IMP", true, false}}) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(root_ / c.name, test::V4SinFile(c.imp, c.distortion, 70));
    TSinEngine e;
    // Cleared for each file so that the check of exactly one message belongs to this open.
    dialogs_.Clear();
    const SinOpenResult r = OpenSinFile(e, root_ / c.name, false);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.version4);
    EXPECT_EQ(r.distortion, c.distortion);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text, "VORN Version 4 File!");
    EXPECT_EQ(SinTableCount(e.results.Fundamental), 70);
    EXPECT_FLOAT_EQ(e.results.Fundamental[0].Freq, 20.0f);
    EXPECT_FLOAT_EQ(e.results.Fundamental[0].Re, 0.1f);
    EXPECT_FLOAT_EQ(e.results.Fundamental[0].Im, -0.01f);
    EXPECT_EQ(e.steps.Count, 70);
    EXPECT_FLOAT_EQ(e.running.FreqMax, 20000.0f);
    EXPECT_FLOAT_EQ(e.running.FreqMin, 20.0f);
    EXPECT_EQ(e.running.Stepped, 1);
    EXPECT_EQ(e.running.Gated, 0);
    EXPECT_EQ(e.running.AutoDelayFreq, 10000.0f);
    if (c.imp) {
      EXPECT_EQ(e.running.Unit, kSinOhm);
      EXPECT_EQ(e.running.MagTop, 50.0f);
      EXPECT_EQ(e.running.MagBottom, 0.0f);
      EXPECT_EQ(e.running.DistRise, 30.0f);
    } else {
      EXPECT_EQ(e.running.Unit, kSinDbspl);
      EXPECT_EQ(e.running.MagTop, 100.0f);
      EXPECT_EQ(e.running.MagBottom, 50.0f);
      EXPECT_EQ(e.running.DistRise, 20.0f);
    }
    // Only the first two harmonic tables are filled, and only when the file carries distortion.
    EXPECT_EQ(SinTableCount(e.results.Harmonics[0]), c.distortion ? 70 : 0);
    EXPECT_EQ(SinTableCount(e.results.Harmonics[1]), c.distortion ? 70 : 0);
    if (c.distortion) {
      EXPECT_FLOAT_EQ(e.results.Harmonics[1][0].Re, 0.3f);
    }
    EXPECT_EQ(SinTableCount(e.results.Harmonics[2]), 0);
  }
}

TEST_F(SinFiles, DamagedOldAndNewerFilesLeaveTheLoadedResult) {
  const auto good_path = SaveSinFile(root_ / "good.sin", test::AnalyticSinMeasurement());
  TSinEngine e;
  ASSERT_TRUE(OpenSinFile(e, good_path, false).loaded);
  const EngineState before(e);
  const auto good = ReadFileBytes(good_path);
  // The step count at 956 + 12024 plays the size field: the tables must agree with it.
  const int steps = e.steps.Count;
  for (const test::DamagedFile& c :
       test::DamagedCopies(good, {956 + 12024, 12984, static_cast<std::uint32_t>(steps)})) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(root_ / "bad.sin", c.bytes);
    dialogs_.Clear();
    // Damaged and Version4 copies throw FileError from both open and read. TooOld returns not
    // loaded with one "File not compatible!" message. NewerVersion returns not loaded with no
    // message. In every case the engine must match the snapshot taken before.
    switch (c.damage) {
      case test::Damage::Damaged:
      case test::Damage::Version4:  // today's layout is no version-4 file
        EXPECT_THROW(OpenSinFile(e, root_ / "bad.sin", false), FileError);
        EXPECT_THROW(ReadSinFile(root_ / "bad.sin"), FileError);
        break;
      case test::Damage::TooOld:
        EXPECT_FALSE(OpenSinFile(e, root_ / "bad.sin", false).loaded);
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(dialogs_.Messages()[0].text, "File not compatible!");
        break;
      case test::Damage::NewerVersion:
        EXPECT_FALSE(OpenSinFile(e, root_ / "bad.sin", false).loaded);
        EXPECT_TRUE(dialogs_.Messages().empty());
        break;
    }
    EXPECT_TRUE(EngineState(e) == before);
  }
  // Random bytes under a current or a version-4 header, as .sin, .FRS and .IMP files.
  std::mt19937 rng(11);
  const char* exts[] = {".sin", ".FRS", ".IMP"};
  for (int i = 0; i < 30; ++i) {
    auto b = good;
    for (auto& byte : b) byte = static_cast<std::uint8_t>(rng());
    test::SetVersionText(b, i % 2 ? "6.50" : "5.00");
    const auto path = root_ / ("random" + std::to_string(i) + exts[i % 3]);
    WriteFileAtomic(path, b);
    EXPECT_THROW(OpenSinFile(e, path, false), FileError) << path;
    EXPECT_TRUE(EngineState(e) == before) << path;
  }
  // Truncated version-4 files.
  const auto v4 = test::V4SinFile(false, true, 40);
  // The cuts are 300 bytes, 360 bytes, half the file, and one byte short.
  for (const std::size_t keep :
       {std::size_t{300}, std::size_t{360}, v4.size() / 2, v4.size() - 1}) {
    WriteFileAtomic(root_ / "cut.FRS", {v4.begin(), v4.begin() + static_cast<long>(keep)});
    EXPECT_THROW(OpenSinFile(e, root_ / "cut.FRS", false), FileError) << keep;
    EXPECT_TRUE(EngineState(e) == before);
  }
  // Version-4 tables whose first or last frequency no board can play (the table starts at
  // 368 in a response file; each entry is real, imaginary, frequency).
  for (const auto& [entry, freq] :
       {std::pair{0, 1e-30f}, std::pair{0, 0.5f}, std::pair{39, 30000.0f}}) {
    auto bad = v4;
    // Offset 368 + 12 x entry + 8 is the frequency float of that entry. Entry 39 is the last of
    // the 40 points.
    test::Put(bad, 368 + 12 * entry + 8, freq);
    WriteFileAtomic(root_ / "freq.FRS", bad);
    EXPECT_THROW(OpenSinFile(e, root_ / "freq.FRS", false), FileError) << freq;
    EXPECT_TRUE(EngineState(e) == before);
  }
}

TEST_F(SinFiles, SetupFileDumpAndUnprocessedCopy) {
  TSinEngine e;
  e.edited.Resolution = 4;
  e.edited.Delay = 12.5f;
  SaveSinSetup(e);
  // The setup file is 444 bytes. Loading it sets both edited and running from the saved edited
  // settings.
  EXPECT_EQ(std::filesystem::file_size(SinSetupPath()), 444u);
  TSinEngine f;
  ASSERT_TRUE(LoadSinSetup(f));
  EXPECT_EQ(f.edited, e.edited);
  EXPECT_EQ(f.running, e.edited);
  // Another version: ignored, defaults stay.
  auto bytes = ReadFileBytes(SinSetupPath());
  // The int32 at offset 28 is the value this test treats as the version. The failed load returns
  // false and leaves TSinSettings{} defaults in place.
  test::Put<std::int32_t>(bytes, 28, 640);
  WriteFileAtomic(SinSetupPath(), bytes);
  TSinEngine g;
  EXPECT_FALSE(LoadSinSetup(g));
  EXPECT_EQ(g.edited, TSinSettings{});

  const SinMeasurement m = test::AnalyticSinMeasurement();
  e.running = m.settings;
  e.steps = m.steps;
  e.results = m.results;
  e.data_present = true;
  WriteSinDump(e);
  // The dump holds running settings, steps and results in 48272 bytes. A copy one byte short is
  // refused, and data_present stays false.
  EXPECT_EQ(std::filesystem::file_size(SinDumpPath()), 48272u);
  TSinEngine d;
  ASSERT_TRUE(ReadSinDump(d));
  EXPECT_EQ(d.running, e.running);
  EXPECT_EQ(d.steps, e.steps);
  EXPECT_EQ(d.results, e.results);
  EXPECT_TRUE(d.data_present);
  // A cut dump is not read.
  auto dump = ReadFileBytes(SinDumpPath());
  dump.pop_back();
  WriteFileAtomic(SinDumpPath(), dump);
  TSinEngine none;
  EXPECT_FALSE(ReadSinDump(none));
  EXPECT_FALSE(none.data_present);
}

TEST_F(SinFiles, CalibrationFilesNeedTheProgramsVersionAndAscendingTable) {
  const TSinTable t = test::AnalyticSinMeasurement().results.Fundamental;
  WriteSinCalibrationFile(SinCalibrationPath(), t);
  // 260 header bytes plus 7212 table bytes, which is 601 entries of 12 bytes each.
  EXPECT_EQ(std::filesystem::file_size(SinCalibrationPath()), 260u + 7212u);
  ASSERT_TRUE(ReadSinCalibration());
  EXPECT_EQ(*ReadSinCalibration(), t);
  EXPECT_FALSE(ReadSinHarmonicCalibration());  // not written by the calibration
  auto bytes = ReadFileBytes(SinCalibrationPath());
  auto other = bytes;
  // Offset 28 set to 600 is read as another version, and the harmonic calibration is refused.
  test::Put<std::int32_t>(other, 28, 600);
  WriteFileAtomic(SinHarmonicCalibrationPath(), other);
  EXPECT_FALSE(ReadSinHarmonicCalibration());
  auto unsorted = bytes;
  // Copying the first frequency into the second entry makes the table not strictly ascending, so
  // it is refused.
  test::Put(unsorted, 260 + 12, test::At<float>(unsorted, 260));  // second frequency = first
  WriteFileAtomic(SinHarmonicCalibrationPath(), unsorted);
  EXPECT_FALSE(ReadSinHarmonicCalibration());
  bytes.pop_back();
  WriteFileAtomic(SinCalibrationPath(), bytes);
  EXPECT_FALSE(ReadSinCalibration());
}

// Cuts each line into 12-character fields. A final field shorter than 12 is kept as it is.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    for (std::size_t i = 0; i < line.size(); i += 12) f.push_back(line.substr(i, 12));
    rows.push_back(f);
  }
  return rows;
}

TEST_F(SinFiles, TextExportReadsTheCurvesAtEveryStep) {
  const SinMeasurement m = test::AnalyticSinMeasurement();
  const auto k0 = Rows(SinExportText(m.settings, m.results, kSinExportFundamental));
  // One header row, then one row per step.
  ASSERT_EQ(k0.size(), 1u + m.steps.Count);
  EXPECT_EQ(k0[0], (std::vector<std::string>{"Freq [Hz]   ", "dBV         ", "Phase [Deg] "}));
  // A step's line: its frequency, then the curves near it (smoothed 1/6 octave here).
  EXPECT_EQ(k0[1][0], "19.95       ");
  // Harmonic export rows have 7 fields: frequency and fundamental, then the harmonic columns, with
  // "2nd dBV" in field 3 and "5th dBV" in field 6.
  const auto k1 = Rows(SinExportText(m.settings, m.results, kSinExportHarmonics));
  EXPECT_EQ(k1[0][3], "2nd dBV     ");
  EXPECT_EQ(k1[0][6], "5th dBV     ");
  for (std::size_t i = 1; i < k1.size(); ++i) {
    const double f = std::stod(k1[i][0]);
    SCOPED_TRACE(f);
    ASSERT_EQ(k1[i].size(), 7u);
    // The 5th harmonic's curve ends at the last step below 22338 / 5 = 4467.6 Hz.
    EXPECT_EQ(k1[i][6] == std::string(12, ' '), f > 4467.6);
    // The 2nd harmonic's column is blank above 22338 / 2 = 11169 Hz, in the same way as the 5th.
    EXPECT_EQ(k1[i][3] == std::string(12, ' '), f > 11169.0);
  }
  // Relative results are labelled dB.
  TSinSettings rel = m.settings;
  rel.Relative = 1;
  // Export kind 0 with Relative set labels the level column "dB" instead of the unit.
  EXPECT_EQ(Rows(SinExportText(rel, m.results, 0))[0][1], "dB          ");
}

}  // namespace
}  // namespace vorn
