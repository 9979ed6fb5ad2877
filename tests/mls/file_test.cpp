/*
 * Saves MLS documents with SaveMlsFile and reopens them with OpenMlsFile, checking what comes back
 * exactly and what opening repairs or takes from the caller: the peak, a zero time span, a zero
 * phase range, the rate of ISA files and, with current settings passed in, the displayed scales.
 * The unit decides the extension on saving. Each damaged or foreign copy must be refused with one
 * ERROR message and leave the loaded arrays and settings unchanged. Each test gets its own
 * temporary data root and recorded dialogs from the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "damaged_files.h"
#include "files/user_dialogs.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"
#include "test_support.h"

namespace vorn {
namespace {

// Builds a document whose frequency range follows the rate, e.g. 20 Hz to 22339.2 Hz at 48000 Hz,
// with a curve falling 0.01 per point over its 2048 points.
MlsDocument Sample(int n, std::uint16_t fs) {
  MlsDocument d;
  d.settings.Size = n;
  d.settings.Rate = fs;
  d.settings.WindowStop = n - 1;
  d.settings.StartFreq = fs / 2400.0f;
  d.settings.StopFreq = fs * 0.4654f;
  d.settings.TimeXStop = static_cast<float>(n) / fs * 1000.0f;
  d.settings.Smoothing = 2;
  d.name_notes.Notes = "woofer, 1 m";
  d.arrays.Resize(n);
  for (int k = 0; k < n; ++k) {
    d.arrays.impulse_re[k] = std::sin(0.01f * k) / (1.0f + k);
    d.arrays.impulse_im[k] = 1e-7f * k;
    d.arrays.spectrum_re[k] = 0.25f;
    d.arrays.spectrum_im[k] = -0.001f * (k % 17);
  }
  d.curve.FirstX = 20.0f;
  d.curve.LastX = 22339.2f;
  d.curve.Shown = 1;
  for (int i = 0; i < 2048; ++i) d.curve.Points[i] = -0.01f * i;
  return d;
}

class MlsFileTest : public ::testing::Test {
 protected:
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(MlsFileTest, SavedFileHasItsSizeAndReopensIdentically) {
  const MlsDocument d = Sample(4096, 48000);
  const auto path = SaveMlsFile(root / "a.mls", d);
  EXPECT_EQ(path, root / "a.mls");
  EXPECT_EQ(std::filesystem::file_size(path), 956u + 16u * 4096u + 8212u);
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(path, back).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(back.settings, d.settings);
  EXPECT_EQ(back.arrays.impulse_re, d.arrays.impulse_re);
  EXPECT_EQ(back.arrays.impulse_im, d.arrays.impulse_im);
  EXPECT_EQ(back.arrays.spectrum_re, d.arrays.spectrum_re);
  EXPECT_EQ(back.arrays.spectrum_im, d.arrays.spectrum_im);
  EXPECT_EQ(back.curve, d.curve);
  EXPECT_EQ(back.name_notes.Name, "a.mls");
  EXPECT_EQ(back.name_notes.Notes, "woofer, 1 m");
  EXPECT_EQ(back.version, 650);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MlsFileTest, PeakIsRecomputedFromTheImpulse) {
  MlsDocument d = Sample(4096, 48000);
  // Every sin(0.01k) / (1 + k) stays below 1 in size, so -3.5 at sample 77 is the largest
  // magnitude and the reopened peak must be its absolute value, not the saved 123.
  d.arrays.impulse_re[77] = -3.5f;
  d.arrays.peak_impulse = 123.0f;  // not stored in the file
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(SaveMlsFile(root / "p.mls", d), back).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(back.arrays.peak_impulse, 3.5f);
}

TEST_F(MlsFileTest, LargestSizeAt8kHzKeepsItsTimeRange) {
  MlsDocument d = Sample(131072, 8000);
  d.settings.TimeXStart = d.settings.TimeXStop = 0.0f;  // a zero span is repaired
  d.settings.PhaseTop = d.settings.PhaseBottom = 0.0f;
  // On reopening, the zeroed span is rebuilt from size and rate, 131072 / 8000 * 1000 = 16384 ms,
  // and the empty phase range becomes 180 to -180 degrees.
  const auto path = SaveMlsFile(root / "big.mls", d);
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(path, back).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(back.settings.Size, 131072);
  EXPECT_FLOAT_EQ(back.settings.TimeXStop, 16384.0f);
  EXPECT_FLOAT_EQ(back.settings.PhaseTop, 180.0f);
  EXPECT_FLOAT_EQ(back.settings.PhaseBottom, -180.0f);
}

TEST_F(MlsFileTest, OhmTurnsMlsIntoMlsi) {
  MlsDocument d = Sample(4096, 48000);
  d.settings.Unit = kMlsOhm;
  // Only the ohm unit renames, and only a .mls extension: .dat stays, and a dBV document keeps
  // .mls.
  EXPECT_EQ(SaveMlsFile(root / "z.mls", d), root / "z.mlsi");
  EXPECT_TRUE(std::filesystem::exists(root / "z.mlsi"));
  EXPECT_EQ(SaveMlsFile(root / "z.dat", d), root / "z.dat");
  d.settings.Unit = kMlsDbv;
  EXPECT_EQ(SaveMlsFile(root / "v.mls", d), root / "v.mls");
}

TEST_F(MlsFileTest, AutoscaleOffKeepsTheDisplayedScales) {
  MlsDocument d = Sample(4096, 48000);
  const auto path = SaveMlsFile(root / "a.mls", d);
  // The settings passed to OpenMlsFile keep their display scales over the file's, but with a
  // different Size the file's time range wins over the current 1 ms.
  TMlsSettings current = d.settings;
  current.MagTop = 30.0f;
  current.TimeTop = 5.0f;
  current.FreqXStart = 100.0f;
  current.Size = 8192;  // another N: the file's time range stays
  current.TimeXStop = 1.0f;
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(path, back, {48000, current}).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(back.settings.MagTop, 30.0f);
  EXPECT_EQ(back.settings.TimeTop, 5.0f);
  EXPECT_EQ(back.settings.FreqXStart, 100.0f);
  EXPECT_EQ(back.settings.TimeXStop, d.settings.TimeXStop);
}

TEST_F(MlsFileTest, IsaFilesTakeTheCurrentRate) {
  auto bytes = [&] {
    SaveMlsFile(root / "isa.mls", Sample(4096, 48000));
    return ReadFileBytes(root / "isa.mls");
  }();
  // Writes 3 at byte 32 and "ISA" in the three bytes after it; opening then takes the rate passed
  // in, 12000, not the saved 48000.
  bytes[32] = 3;
  std::memcpy(bytes.data() + 33, "ISA", 3);
  WriteFileAtomic(root / "isa.mls", bytes);
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(root / "isa.mls", back, {12000, {}}).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(back.settings.Rate, 12000);
}

// Every damaged or foreign file is refused with a message and the loaded data unchanged.
TEST_F(MlsFileTest, BadFilesAreRefusedAndLeaveTheDataAlone) {
  const auto good = ReadFileBytes(SaveMlsFile(root / "g.mls", Sample(4096, 48000)));
  MlsDocument loaded = Sample(8192, 24000);
  const MlsDocument before = loaded;
  for (const test::DamagedFile& c : test::DamagedCopies(good, {772 + 36, kMlsDataOffset, 4096})) {
    // Anything neither damaged nor of a newer version counts as not compatible, the one status
    // whose message text is checked.
    const MlsOpenStatus want = c.damage == test::Damage::Damaged ? MlsOpenStatus::Damaged
                               : c.damage == test::Damage::NewerVersion
                                   ? MlsOpenStatus::NewerVersion
                                   : MlsOpenStatus::NotCompatible;
    WriteFileAtomic(root / "bad.mls", c.bytes);
    dialogs.Clear();
    const MlsOpenResult r = OpenMlsFile(root / "bad.mls", loaded);
    EXPECT_EQ(r.status, want) << c.name;
    ASSERT_EQ(dialogs.Messages().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
    if (want == MlsOpenStatus::NotCompatible) {
      EXPECT_EQ(dialogs.Messages()[0].text, "File not compatible!") << c.name;
    }
    EXPECT_TRUE(loaded.arrays == before.arrays && loaded.settings == before.settings) << c.name;
  }
  auto with_version = [&](const char* text) {
    auto b = good;
    test::SetVersionText(b, text);
    return b;
  };
  // A version 6.0 file is accepted.
  WriteFileAtomic(root / "old.mls", with_version("6.0"));
  EXPECT_EQ(OpenMlsFile(root / "old.mls", loaded).status, MlsOpenStatus::Loaded);
  // A file that does not exist gets its own status, apart from the refusals above.
  EXPECT_EQ(OpenMlsFile(root / "missing.mls", loaded).status, MlsOpenStatus::Unreadable);
}

TEST_F(MlsFileTest, TextExportModes) {
  MlsDocument d = Sample(4096, 48000);
  std::string t = MlsExportText(d, 0, 0, {});
  // Mode 0 gives a header and 256 rows in 16-character columns; with 5 as third argument it lists
  // all 2048 curve points, so 2049 line ends.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 257);
  EXPECT_EQ(t.substr(0, 16), "Freq [Hz]       ");
  EXPECT_EQ(t.substr(16, 16), "dBV             ");
  EXPECT_EQ(t.substr(32, 12), "Phase [Deg]\n");
  EXPECT_EQ(t.substr(44, 16), "20.00           ");
  const std::string all = MlsExportText(d, 0, 5, {});
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2049);
  // Mode 1 writes one row per bin, 4096 rows after the header.
  t = MlsExportText(d, 1, 0, {});
  EXPECT_EQ(t.substr(0, t.find('\n')), "Freq            Real V          Imag V");
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 4097);
  const std::size_t row2 = t.find('\n', t.find('\n') + 1) + 1;
  EXPECT_EQ(t.substr(row2, 16), "1.171875E+01    ");  // bin 1 at 48000 / 4096 Hz
  // Mode 2 exports the time view named in the context; a dBSPL document reads in Pa where the
  // default unit read in V.
  t = MlsExportText(d, 2, 0, {kViewSchroeder, false});
  EXPECT_EQ(t.substr(0, t.find('\n')), "Time [s]        dB");
  EXPECT_EQ(t.substr(t.find('\n') + 1, 20), "0.000000E+00    0.00");
  d.settings.Unit = kMlsDbspl;
  t = MlsExportText(d, 2, 0, {kViewStep, false});
  EXPECT_EQ(t.substr(0, t.find('\n')), "Time [s]        Real Pa");
  ExportMlsText(d, 1, 0, root / "x.txt");
  EXPECT_GT(std::filesystem::file_size(root / "x.txt"), 4096u * 40);
}

}  // namespace
}  // namespace vorn
