/*
 * Tests saving and reopening analyser measurement files, old and damaged file layouts, the setup
 * and dump files, typed averages and the text exports, all on an ideal simulated board playing a
 * 1031.25 Hz sine at output level 0. Each test first runs a real measurement through Measure,
 * which starts the analyser and feeds it passes until Lin averaging reaches its target. The test
 * then writes or reads files under a temporary data root. Byte offsets in saved files are checked
 * directly, and dialogs are recorded so that each refusal can be checked by its message text.
 */
#include "fft/fft_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/levels.h"
#include "damaged_files.h"
#include "fft/fft_analyser.h"
#include "fft/fft_export.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::At;
using test::Put;

class FftFiles : public ::testing::Test {
 protected:
  // The level is set to 0 on both the board and the generator before the sine starts. At the
  // default 48 kHz and 4096 points, 1031.25 Hz is exactly bin 88 (48000 / 4096 = 11.71875 Hz, × 88
  // = 1031.25), which is why the tests read index 88.
  void SetUp() override {
    // An ideal board: the files and exports are checked against exact levels.
    hw_ = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "wire", .noise = 0, .ideal_board = true});
    Board().OutputLevel = 0.0f;
    SetOutputLevel(0.0f);
    PlaySine(1031.25f, 0.0f, 0.0f);
  }
  // The generator is stopped before hw_ is reset, which is SetUp's order reversed.
  void TearDown() override {
    StopGenerator();
    hw_.reset();
  }
  // A finished measurement: `blocks` blocks of Lin averaging.
  void Measure(FftAnalyser& a, TFFTSettings s, int blocks) {
    s.AvgMode = kFftAvgLin;
    s.TargetAverages = blocks;
    // The frequency range is derived from Rate, Size and Axis before the settings reach the
    // analyser, so callers only set what differs from the defaults.
    ApplyFrequencyRange(s);
    a.Edited() = s;
    a.Start();
    for (int i = 0; i < 1000 && a.IsRunning(); ++i) {
      // Each pass waits 90 % of one block's length, e.g. 900 × 4096 / 48000 = 76.8 ms at the
      // defaults. The loop gives up after 1000 passes, and the assertion below then fails the
      // test.
      ActiveBackend().clock->SleepMs(900.0 * s.Size / s.Rate);
      a.ProcessPass();
    }
    ASSERT_FALSE(a.IsRunning());
  }

  // Declared first, so it is built before and destroyed after the hardware and dialogs that may
  // write under it.
  test::TempDataRoot root_;
  std::unique_ptr<HardwareSession> hw_;
  RecordingDialogs dialogs_;
  // Routes dialog messages into dialogs_ for the fixture's lifetime, so tests can check the text
  // and caption of each refusal.
  ScopedDialogs scoped_{dialogs_};
};

// Compares the displayed spectrum and the last time block of both channels element by element. The
// four-iterator std::equal also fails when the lengths differ.
void ExpectSameData(const FftAnalyser& a, const FftAnalyser& b) {
  for (int ch : {0, 1}) {
    ASSERT_TRUE(
        std::equal(a.Shown(ch).begin(), a.Shown(ch).end(), b.Shown(ch).begin(), b.Shown(ch).end()));
    ASSERT_TRUE(std::equal(a.TimeBlock(ch).begin(), a.TimeBlock(ch).end(), b.TimeBlock(ch).begin(),
                           b.TimeBlock(ch).end()));
  }
}

TEST_F(FftFiles, SaveAndReloadGiveIdenticalCurvesSpectraAndSettings) {
  // Each case varies the axis, channel, window and whether time data is kept, so one loop checks
  // the file under three different settings records.
  struct Case {
    std::uint8_t axis, channel, window;
    bool time;
  } cases[] = {{kFftAxisLog, kFftChAB, kFftHanning, false},
               {kFftAxisThird, kFftChA, kFftFlatTop, true},
               {kFftAxisLinear, kFftChB, kFftRectangular, false}};
  for (const Case& c : cases) {
    FftAnalyser a;
    TFFTSettings s;
    s.Axis = c.axis;
    s.Channel = c.channel;
    s.Window = c.window;
    s.TimeData = c.time;
    // MaxHold set here is checked after loading as hold_max being true.
    s.MaxHold = 1;
    Measure(a, s, 3);
    const auto path = root_ / "m.fft";
    SaveFftFile(a, path, "a comment");
    // The file length depends only on the block size, and FftFileSize gives the expected total.
    EXPECT_EQ(std::filesystem::file_size(path), FftFileSize(a.Running().Size));
    // Only the bare file name, without its directory, is kept in file_name.
    EXPECT_EQ(a.file_name, "m.fft");
    {
      // The layout: name at 260, record at 772, arrays at 1028, then the generator state
      // and the two curve records.
      const auto bytes = ReadFileBytes(path);
      const std::size_t n = a.Running().Size;
      // A length byte precedes the name: "m.fft" has 5 characters.
      EXPECT_EQ(bytes[260], 5);
      EXPECT_EQ(std::string(bytes.begin() + 261, bytes.begin() + 266), "m.fft");
      // The block size sits 16 bytes into the settings record, the same offset the settings test
      // checks for the uint32 4096.
      EXPECT_EQ(At<std::uint32_t>(bytes, 772 + 16), n);
      // The arrays hold n floats each, and Shown(0) starts at 1028, so bin 88 is at 1028 + 4 × 88
      // = 1380.
      EXPECT_EQ(At<float>(bytes, 1028 + 4 * 88), a.Shown(0)[88]);
      // TimeBlock(1) lies three arrays of 4n bytes past 1028; with the default n = 4096 that is
      // 1028 + 49152 = 50180.
      EXPECT_EQ(At<float>(bytes, 1028 + 12 * n + 4 * 5), a.TimeBlock(1)[5]);
      EXPECT_EQ(bytes[1028 + 16 * n], 2);  // generator kind: sine
      // The generator frequency is a float 4 bytes after its kind byte.
      EXPECT_EQ(At<float>(bytes, 1028 + 16 * n + 4), 1031.25f);
      // The Points arrays of curves 1 and 2 begin at 1572 + 16n and 9784 + 16n, which puts them
      // 8212 bytes apart.
      EXPECT_EQ(At<float>(bytes, 1572 + 16 * n + 4 * 100), a.Curve(1).Points[100]);
      EXPECT_EQ(At<float>(bytes, 9784 + 16 * n + 4 * 100), a.Curve(2).Points[100]);
    }

    FftAnalyser b;
    // In the 6.05 test, auto_scale is what lets the file's own ranges apply. Copying a's edited
    // settings here is what lets b's Running compare equal to a's below.
    b.Edited() = a.Edited();  // the same graph ranges in use before loading
    std::string notes;
    ASSERT_TRUE(OpenFftFile(b, path, &notes));
    EXPECT_EQ(notes, "a comment");
    EXPECT_EQ(b.file_name, "m.fft");
    // The axis is printed on failure so the failing case can be told apart.
    EXPECT_EQ(b.Running(), a.Running()) << int(c.axis);
    EXPECT_EQ(b.Edited(), b.Running());
    ExpectSameData(a, b);
    EXPECT_EQ(b.Curve(1), a.Curve(1)) << int(c.axis);
    EXPECT_EQ(b.Curve(2), a.Curve(2)) << int(c.axis);
    EXPECT_TRUE(b.hold_max);
    EXPECT_TRUE(b.DataPresent());
    // The generator state saved with the file is restored along with the data.
    EXPECT_EQ(b.GeneratorAtStop(), a.GeneratorAtStop());
  }
}

// A file saved after 5 blocks reopens with AverageCount 5. With continue_on set, Start counts on
// from there (6) instead of restarting. After more passes ShownAverages reports 10, while bin 88
// still reads the tone's -2.214 dB (20 log10 0.775).
TEST_F(FftFiles, ContinueAfterLoadingExtendsTheStoredMean) {
  FftAnalyser a;
  Measure(a, TFFTSettings{}, 5);
  SaveFftFile(a, root_ / "five.fft", "");
  FftAnalyser b;
  ASSERT_TRUE(OpenFftFile(b, root_ / "five.fft"));
  EXPECT_EQ(b.Running().AverageCount, 5);
  b.continue_on = true;
  b.Start();
  EXPECT_EQ(b.Running().AverageCount, 6);
  for (int i = 0; i < 100 && b.IsRunning(); ++i) {
    ActiveBackend().clock->SleepMs(80.0);
    b.ProcessPass();
  }
  EXPECT_EQ(b.ShownAverages(), 10);
  EXPECT_NEAR(test::PowerDb(b.Averaged(0)[88]), -2.214, 0.05);
}

using test::SetVersionText;

// Files marked 6.05 read only the first 72 bytes of the settings record. RelRef, stored at offset
// 72, comes back 0, and the graph x ranges and the second graph's levels are rebuilt from
// StartFreq, StopFreq and Graph1. The same bytes marked 6.06 restore RelRef -6 and Graph2Top 55.
TEST_F(FftFiles, VersionsUpTo605RestoreOnlyTheFirst72Bytes) {
  FftAnalyser a;
  TFFTSettings s;
  s.Graph2Top = 55.0f;
  s.Graph2Bottom = 5.0f;
  // Go takes the program's dBRel reference.
  SetRelativeReferenceDb(-6.0f);
  Measure(a, s, 1);
  // The program reference goes back to 0 right after measuring, so the -6 seen on load can only
  // come from the file.
  SetRelativeReferenceDb(0.0f);
  a.Edited().RelRef = -6.0f;
  SaveFftFile(a, root_ / "new.fft", "");
  auto bytes = ReadFileBytes(root_ / "new.fft");
  ASSERT_EQ(bytes[772 + 72], 0);  // RelRef -6 is stored at 72 ...
  SetVersionText(bytes, "6.05");
  WriteFileAtomic(root_ / "old.fft", bytes);

  FftAnalyser b;
  b.auto_scale = true;  // the file's own (repaired) ranges apply
  ASSERT_TRUE(OpenFftFile(b, root_ / "old.fft"));
  const TFFTSettings& r = b.Running();
  EXPECT_EQ(r.RelRef, 0.0f);
  // Date lies inside the first 72 bytes, so it survives the old-version read.
  EXPECT_EQ(r.Date, a.Running().Date);
  EXPECT_EQ(r.Graph1XStart, r.StartFreq);
  EXPECT_EQ(r.Graph1XStop, r.StopFreq);
  EXPECT_EQ(r.Graph2XStop, r.StopFreq);
  EXPECT_EQ(r.Graph2Top, r.Graph1Top);
  EXPECT_EQ(r.Graph2Bottom, r.Graph1Bottom);
  ExpectSameData(a, b);

  SetVersionText(bytes, "6.06");
  WriteFileAtomic(root_ / "606.fft", bytes);
  // Reopening into the same analyser b shows that the full record is read for 6.06.
  ASSERT_TRUE(OpenFftFile(b, root_ / "606.fft"));
  EXPECT_EQ(b.Running().RelRef, -6.0f);
  EXPECT_EQ(b.Running().Graph2Top, 55.0f);
}

// Everything an open may change: both settings copies, spectra, time blocks and curves.
struct AnalyserState {
  // Holds copies, so a snapshot taken before a refused open can be compared with the analyser
  // afterwards through the defaulted ==.
  explicit AnalyserState(const FftAnalyser& a)
      : running(a.Running()), edited(a.Edited()), curve1(a.Curve(1)), curve2(a.Curve(2)) {
    for (int ch : {0, 1}) {
      shown[ch].assign(a.Shown(ch).begin(), a.Shown(ch).end());
      time[ch].assign(a.TimeBlock(ch).begin(), a.TimeBlock(ch).end());
    }
  }
  bool operator==(const AnalyserState&) const = default;
  TFFTSettings running, edited;
  TCurveRecord curve1, curve2;
  std::vector<float> shown[2], time[2];
};

// Every damaged copy of a saved measurement is refused (an error, or "File not
// compatible!" for the oldest versions) and the loaded measurement stays exactly as it
// was; a newer version number over the same layout reads the same measurement.
TEST_F(FftFiles, DamagedFilesAreRefusedAndTheDataStay) {
  FftAnalyser a;
  Measure(a, TFFTSettings{}, 1);
  SaveFftFile(a, root_ / "good.fft", "");
  // Reopening the good file into a makes the snapshot exactly what a load produces, so a
  // NewerVersion copy, which must read the same measurement, leaves it unchanged.
  ASSERT_TRUE(OpenFftFile(a, root_ / "good.fft"));
  const AnalyserState before(a);
  const auto good = ReadFileBytes(root_ / "good.fft");

  // The offsets given to DamagedCopies are the block-size field at 772 + 16, the start of the
  // arrays at 1028 and a point inside them at 4096.
  for (const test::DamagedFile& c : test::DamagedCopies(good, {772 + 16, 1028, 4096})) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(root_ / "bad.fft", c.bytes);
    // Cleared for each copy, so the TooOld branch counts only this open's message.
    dialogs_.Clear();
    switch (c.damage) {
      case test::Damage::Damaged:
      case test::Damage::Version4:  // today's layout is no version-4 file
        EXPECT_THROW(OpenFftFile(a, root_ / "bad.fft"), FileError);
        break;
      case test::Damage::TooOld:
        EXPECT_FALSE(OpenFftFile(a, root_ / "bad.fft"));
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(dialogs_.Messages()[0].text, "File not compatible!");
        break;
      case test::Damage::NewerVersion:
        EXPECT_TRUE(OpenFftFile(a, root_ / "bad.fft"));
        break;
    }
    // Checked for every kind of damage, including throws, so a failed open must leave no partly
    // loaded data.
    EXPECT_TRUE(AnalyserState(a) == before);
  }

  // Random bytes under a current or a version-4 header, as .fft and as .rta files.
  std::mt19937 rng(7);
  // Seed 7 makes the files repeatable. i % 2 picks the version text and i % 4 < 2 the extension,
  // so i = 0..3 give 5.00 .fft, 6.50 .fft, 5.00 .rta and 6.50 .rta, and each pairing appears 5
  // times.
  for (int i = 0; i < 20; ++i) {
    auto b = good;
    // Every byte is overwritten before the version text is set, so what must be refused with
    // FileError is the random body, not an unreadable version.
    for (auto& byte : b) byte = static_cast<std::uint8_t>(rng());
    SetVersionText(b, i % 2 ? "6.50" : "5.00");
    const auto path = root_ / ("random" + std::to_string(i) + (i % 4 < 2 ? ".fft" : ".rta"));
    WriteFileAtomic(path, b);
    EXPECT_THROW(OpenFftFile(a, path), FileError) << path;
    EXPECT_TRUE(AnalyserState(a) == before) << path;
  }
}

// A version below 4, an empty text or a non-number returns false with one INFO dialog, instead of
// throwing FileError the way damage does.
TEST_F(FftFiles, TooOldFilesAreNotCompatible) {
  FftAnalyser a;
  Measure(a, TFFTSettings{}, 1);
  SaveFftFile(a, root_ / "x.fft", "");
  auto b = ReadFileBytes(root_ / "x.fft");
  for (const char* v : {"3.99", "", "abc"}) {
    SetVersionText(b, v);
    WriteFileAtomic(root_ / "old.fft", b);
    dialogs_.Clear();
    EXPECT_FALSE(OpenFftFile(a, root_ / "old.fft"));
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text, "File not compatible!");
    EXPECT_EQ(dialogs_.Messages()[0].caption, "INFO");
  }
}

// A version-4 file: a header with version 4.00, then the blocks at their old offsets.
std::vector<std::uint8_t> Version4(std::size_t total) {
  // Starts from today's file header, relabelled 4.00, and zero-fills the buffer to total bytes.
  // Then the rate (uint16 48000 at 316) and two floats at 319 and 323 are placed by hand.
  RecordWriter w;
  WriteFileHeader(w);
  auto b = w.Take();
  SetVersionText(b, "4.00");
  b.resize(total, 0);
  Put<std::uint16_t>(b, 316, 48000);
  // Read back as MicSensA 20 in the narrow-band test.
  Put(b, 316 + 3, 20.0f);
  Put(b, 316 + 7, 30.0f);
  return b;
}

TEST_F(FftFiles, Version4NarrowBandFile) {
  const std::uint16_t n = 100;
  // The settings block starts at 334 and is 60 bytes long, so the (re, im) float pairs start at
  // 394 with 8 bytes each. The buffer is sized for 2 × (n + 1) pairs, and n + 1 = 101 pairs are
  // written.
  auto b = Version4(334 + 60 + 2 * (n + 1) * 8);
  const std::size_t st = 334;
  Put<std::uint32_t>(b, st, 1024);
  Put<std::uint16_t>(b, st + 7, 8);  // target averages
  Put<std::uint16_t>(b, st + 9, 3);  // averages done
  b[st + 11] = 0;                    // Hanning (0 + 1) ...
  b[st + 12] = 1;                    // ... weighting on
  b[st + 18] = 3;                    // A-B
  b[st + 21] = 1;                    // logarithmic
  Put(b, st + 26, 10.0f);            // top
  Put(b, st + 38, 80.0f);            // range
  Put(b, st + 58, n);
  // Each pair is (i, 1.0), so bin i shows i² + 1: bin 7 reads 49 + 1 = 50 and bin 100 reads 10001.
  for (std::size_t i = 0; i <= n; ++i) {
    Put(b, 394 + 8 * i, static_cast<float>(i));
    Put(b, 394 + 8 * i + 4, 1.0f);
  }
  WriteFileAtomic(root_ / "old.FFT", b);
  FftAnalyser a;
  ASSERT_TRUE(OpenFftFile(a, root_ / "old.FFT"));
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  // A version-4 file loads but announces itself with one dialog.
  EXPECT_EQ(dialogs_.Messages()[0].text, "VORN Version 4 File!");
  const TFFTSettings& s = a.Running();
  EXPECT_EQ(s.Size, 1024u);
  EXPECT_EQ(s.Axis, kFftAxisLog);
  EXPECT_EQ(s.Window, kFftHanning);
  EXPECT_EQ(s.Channel, kFftChAminusB);
  EXPECT_EQ(s.Unit, kFftDbv);
  EXPECT_EQ(s.TargetAverages, 8);
  EXPECT_EQ(s.AverageCount, 3);
  EXPECT_NEAR(s.StartFreq, 18.75f, 1e-4);
  EXPECT_NEAR(s.StopFreq, 18750.0f, 1e-2);
  EXPECT_EQ(s.Graph1Top, 10.0f);
  // The bottom is the top minus the range: 10 - 80 = -70.
  EXPECT_EQ(s.Graph1Bottom, -70.0f);
  EXPECT_EQ(s.MicSensA, 20.0f);
  EXPECT_EQ(a.Shown(0)[7], 50.0f);
  EXPECT_EQ(a.Shown(0)[n], n * n + 1.0f);
  // Bin 512, beyond the stored pairs, reads the same n² + 1 as the last stored one.
  EXPECT_EQ(a.Shown(0)[512], n * n + 1.0f);

  // Truncated copies and an absurd spectrum length are refused.
  std::vector<std::vector<std::uint8_t>> bad;
  // The cut lengths end before the settings block at 334 (200, 300, 333), before the pairs at 394
  // (393), and one byte short of the full file.
  for (std::size_t len : {200ul, 300ul, 333ul, 393ul, b.size() - 1})
    bad.emplace_back(b.begin(), b.begin() + static_cast<long>(len));
  auto too_long = b;
  // 600 pairs exceed 1024 / 2 + 1 = 513, the most a 1024-point spectrum has.
  Put<std::uint16_t>(too_long, 334 + 58, 600);  // more than N/2 + 1 pairs
  bad.push_back(too_long);
  for (const auto& bytes : bad) {
    WriteFileAtomic(root_ / "bad.FFT", bytes);
    EXPECT_THROW(OpenFftFile(a, root_ / "bad.FFT"), FileError) << bytes.size();
    // After each refusal the earlier good load is still shown.
    EXPECT_EQ(a.Shown(0)[7], 50.0f);
  }
}

TEST_F(FftFiles, Version4BandFile) {
  // The band file is a 2-byte d at 334 followed by 31 float levels written with d as a factor;
  // band i is expected to read i dB.
  auto b = Version4(334 + 2 + 31 * 4);
  // A 1 in this byte marks acoustic data, which loads as dBSPL.
  b[316 + 2] = 1;  // acoustic
  const std::int16_t d = 10;
  Put(b, 334, d);
  for (int i = 0; i < 31; ++i)
    Put(b, 336 + 4 * i, static_cast<float>((84.2875 + i) * d));  // levels 0 ... 30 dB
  WriteFileAtomic(root_ / "old.rta", b);
  FftAnalyser a;
  ASSERT_TRUE(OpenFftFile(a, root_ / "old.rta"));
  const TFFTSettings& s = a.Running();
  // Band files load as a 16384-point third-octave measurement.
  EXPECT_EQ(s.Size, 16384u);
  EXPECT_EQ(s.Axis, kFftAxisThird);
  EXPECT_EQ(s.Unit, kFftDbspl);
  // 40 matches BandFileTop(30) = 40 in the rule test, 30 dB being the highest band.
  EXPECT_EQ(s.Graph1Top, 40.0f);
  EXPECT_EQ(s.Graph1Bottom, -60.0f);
  const auto& c = a.Curve(1);
  EXPECT_NEAR(c.Points[0], 0.0f, 1e-4);  // the 20 Hz band (start 20 Hz)
  const double f1 = s.StartFreq, f2 = s.StopFreq;
  // j puts 1000 Hz on a log scale of 2048 points between StartFreq and StopFreq, the spacing this
  // test assumes for Points.
  const int j = static_cast<int>(std::lround(2048 * std::log(1000.0 / f1) / std::log(f2 / f1)));
  EXPECT_NEAR(c.Points[j], 17.0f, 1e-4);  // 20 Hz + 17 bands = 1 kHz
  EXPECT_NEAR(c.Points[2047], 30.0f, 1e-4);
  a.RebuildDisplays();  // the band curve is kept until the next Start
  EXPECT_NEAR(a.Curve(1).Points[j], 17.0f, 1e-4);
}

// The table fits rounding toward zero to a multiple of 10, plus 10 for positive levels: 25.3 gives
// 20 + 10 = 30, 0 gives 0, and -25.6 gives -20.
TEST(FftFileRules, BandFileTop) {
  struct Case {
    float lmax, top;
  } cases[] = {{25.3f, 30}, {30, 40},   {10, 20},   {9.9f, 10}, {0.1f, 10},
               {0, 0},      {-9.9f, 0}, {-10, -10}, {-25, -20}, {-25.6f, -20}};
  for (const Case& c : cases) EXPECT_EQ(BandFileTop(c.lmax), c.top) << c.lmax;
}

// The setup file keeps the edited settings: TriggerDelay is changed after measuring, yet the
// loaded analyser has it in both Edited and Running. MinHold without MaxHold makes hold_max false.
TEST_F(FftFiles, SetupFileAndDump) {
  FftAnalyser a;
  TFFTSettings s;
  s.Axis = kFftAxisSixth;
  s.MinHold = 1;
  Measure(a, s, 2);
  a.Edited().TriggerDelay = 480;
  SaveFftSetup(a);
  FftAnalyser b;
  ASSERT_TRUE(LoadFftSetup(b));
  EXPECT_EQ(b.Edited(), a.Edited());
  EXPECT_EQ(b.Running(), a.Edited());
  EXPECT_FALSE(b.hold_max);

  auto bytes = ReadFileBytes(DataPath(kFftSetupFile));
  // Writing 649 as the int32 at offset 28 of the setup file makes the load return false and leaves
  // the defaults in place.
  Put<std::int32_t>(bytes, 28, 649);
  WriteFileAtomic(DataPath(kFftSetupFile), bytes);
  FftAnalyser c;
  EXPECT_FALSE(LoadFftSetup(c));
  EXPECT_EQ(c.Edited(), TFFTSettings{});

  // The dump round-trips the notes, the running settings, the spectra and the time blocks, like a
  // measurement file.
  WriteFftDump(a, "notes");
  FftAnalyser d;
  std::string notes;
  ASSERT_TRUE(ReadFftDump(d, &notes));
  EXPECT_EQ(notes, "notes");
  EXPECT_EQ(d.Running(), a.Running());
  ExpectSameData(a, d);
}

TEST_F(FftFiles, TypedAveragesAndDelay) {
  FftAnalyser a;
  // A count of 0 is raised to 1. Non-numeric text warns once and keeps the previous 25.
  EXPECT_TRUE(a.SetTargetAveragesText("0"));
  EXPECT_EQ(a.Edited().TargetAverages, 1);
  EXPECT_TRUE(a.SetTargetAveragesText("25"));
  EXPECT_EQ(a.Edited().TargetAverages, 25);
  EXPECT_FALSE(a.SetTargetAveragesText("many"));
  EXPECT_EQ(a.Edited().TargetAverages, 25);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, "Invalid Number Of Averages");
  EXPECT_EQ(dialogs_.Messages()[0].caption, "WARNING");
}

// Splits text at each '\n' and leaves out the newline, so a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t e = text.find('\n', p);
    out.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

TEST_F(FftFiles, TextExports) {
  FftAnalyser a;
  TFFTSettings s;
  s.Axis = kFftAxisThird;
  s.Window = kFftHanning;
  s.Channel = kFftChAB;
  Measure(a, s, 1);
  // The third-octave export has a header and 31 rows from 20 Hz to 20 kHz in 16-character columns,
  // and the 1 kHz row reads about -2.21 dBV.
  auto lines = Lines(FftExportText(a, kFftExportCurves));
  EXPECT_EQ(lines.front(), "FREQ[Hz]        CH A[dBV]       CH B[dBV]");
  EXPECT_EQ(lines[1].substr(0, 16), "20.00           ");
  EXPECT_EQ(lines.back().substr(0, 16), "20000.00        ");
  EXPECT_EQ(lines.size(), 1u + 31u);
  bool found = false;
  for (const auto& l : lines) {
    // rfind at position 0 acts as a starts-with test.
    if (l.rfind("1000.00 ", 0) == 0) {
      found = true;
      EXPECT_NEAR(std::stod(l.substr(16, 16)), -2.21, 0.1) << l;
    }
  }
  EXPECT_TRUE(found);

  a.Edited().Axis = kFftAxisSixth;
  // The export follows the running settings, so setting the axis there gives sixth-octave rows
  // from the same measurement.
  a.SetRunning(a.Edited());
  lines = Lines(FftExportText(a, kFftExportCurves));
  EXPECT_EQ(lines[1].substr(0, 5), "20.00");
  EXPECT_EQ(lines.back().substr(0, 8), "22400.00");  // lower edge 21.13 kHz
  bool has175 = false;
  for (const auto& l : lines) has175 |= l.rfind("1750.00", 0) == 0;
  EXPECT_TRUE(has175);

  lines = Lines(FftExportText(a, kFftExportAllBins));
  // One header plus 4096 rows, so row 89 is bin 88 at 1031.25 Hz.
  ASSERT_EQ(lines.size(), 4097u);
  EXPECT_EQ(lines[89].substr(0, 16), "1.031250E+03    ");
  // Hanning at a bin centre: coherent gain 0.5 x 1.6333 in the peak bin.
  EXPECT_NEAR(std::stod(lines[89].substr(16, 16)), -2.214 + 20 * std::log10(0.5 * 1.6333), 0.05);

  lines = Lines(FftExportText(a, kFftExportLastSpectrum));
  EXPECT_EQ(lines.front(),
            "FREQ[Hz]        CH A Real[V]    CH A Imag[V]    CH B Real[V]    CH B Imag[V]");
  lines = Lines(FftExportText(a, kFftExportLastTime));
  EXPECT_EQ(lines.front(), "TIME[s]         CH A[V]         CH B[V]");
  double peak = 0;
  for (std::size_t i = 1; i < lines.size(); ++i)
    peak = std::max(peak, std::abs(std::stod(lines[i].substr(16, 16))));
  // The peak of the time export is the sine's amplitude, 0.775 × √2 ≈ 1.096 V.
  EXPECT_NEAR(peak, 0.775 * std::sqrt(2.0), 0.01);

  ExportFftText(a, kFftExportLastTime, root_ / "t.txt");
  // The written file must exceed 40 bytes for each of the 4096 samples.
  EXPECT_GT(std::filesystem::file_size(root_ / "t.txt"), 4096u * 40);
}

// The last block's spectrum in volts: a 0 dBu sine on a bin centre through the rectangular
// window reads its rms voltage, 0.775 V, in that bin, and its power is the one the curves
// show.
TEST_F(FftFiles, LastSpectrumReadsTheSinesRmsVoltage) {
  FftAnalyser a;
  TFFTSettings s;
  s.Window = kFftRectangular;
  Measure(a, s, 1);
  const auto lines = Lines(FftExportText(a, kFftExportLastSpectrum));
  ASSERT_EQ(lines.size(), 4097u);
  // Row 1 + 88 skips the header to reach bin 88.
  const std::string& tone = lines[1 + 88];
  ASSERT_EQ(tone.substr(0, 16), "1.031250E+03    ");
  const double re = std::stod(tone.substr(16, 16)), im = std::stod(tone.substr(32));
  EXPECT_NEAR(std::hypot(re, im), 0.775, 0.005);
  // Shown(0) holds power in V², so re² + im² must match bin 88 directly.
  EXPECT_NEAR(re * re + im * im, a.Shown(0)[88], 1e-4);
}

}  // namespace
}  // namespace vorn
