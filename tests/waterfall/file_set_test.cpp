/*
 * Tests for waterfalls built from sets of measurement files. Each file is named as a root, an
 * optional middle word and a number equal to the set value times 100, followed by the extension.
 * The tests cover parsing and building those names and the filter of the set's file dialog. They
 * also cover scanning a folder for a set's values, reading the stored curve of an MLS or
 * sinusoidal file, computing the waterfall with and without a reference value, and the settings
 * dialog's checks in file mode. The fixture gives each test a temporary data folder and records
 * its messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "files/file_header.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "mls/mls_file.h"
#include "sine/sine_test_data.h"
#include "test_support.h"
#include "waterfall/file_set.h"
#include "waterfall/waterfall_settings_edit.h"

namespace vorn {
namespace {

TEST(FileSetNames, Parse) {
  struct Case {
    const char* name;
    bool valid;
    const char* root;
    const char* middle;
    double value;
  };
  // The number in a name is the value times 100: "150" gives 1.5, "-250" gives −2.5 and "1.5"
  // gives 0.015. Names without a number, with a non-number, with more than three parts, or with an
  // empty part are refused.
  const Case cases[] = {
      {"box ms 150.mls", true, "box", "ms", 1.5},
      {"box 150.mls", true, "box", "", 1.5},
      {"box deg -250.sin", true, "box", "deg", -2.5},
      {"box ms 1.5.mls", true, "box", "ms", 0.015},
      {"box.mls", false, "", "", 0},
      {"box ms x150.mls", false, "", "", 0},
      {"a b c 100.mls", false, "", "", 0},
      {"box ms .mls", false, "", "", 0},
      {"box  100.mls", false, "", "", 0},
      {" 100.mls", false, "", "", 0},
      {".mls", false, "", "", 0},
  };
  for (const Case& c : cases) {
    const std::optional<SetName> p = ParseSetName(std::filesystem::path("/data/run") / c.name);
    ASSERT_EQ(p.has_value(), c.valid) << c.name;
    if (!p) continue;
    // The parsed root keeps the file's directory.
    EXPECT_EQ(p->root, std::string("/data/run/") + c.root) << c.name;
    EXPECT_EQ(p->middle, c.middle) << c.name;
    EXPECT_DOUBLE_EQ(p->value, c.value) << c.name;
    // The extension is the name's last four characters, dot included.
    EXPECT_EQ(p->ext, std::string(c.name).substr(std::string(c.name).size() - 4));
  }
  // Building a name reverses the scaling: 1.5 gives "150", 0.25 gives "25" and 2.0 gives "200".
  EXPECT_EQ(SetFileName("/d/box", "ms", ".mls", 1.5), std::filesystem::path("/d/box ms 150.mls"));
  EXPECT_EQ(SetFileName("/d/box", "", ".sin", 0.25), std::filesystem::path("/d/box 25.sin"));
  EXPECT_EQ(SetFileName("/d/box", "ms", ".mls", 2.0), std::filesystem::path("/d/box ms 200.mls"));
}

// An MLS file whose stored curve is flat at `level` dB over 100 Hz ... 10 kHz.
void WriteMls(const std::filesystem::path& path, float level) {
  MlsDocument d;
  // A 4096-point record whose window ends at the last sample.
  d.settings.Size = 4096;
  d.settings.WindowStop = 4095;
  d.arrays.Resize(4096);
  d.curve.FirstX = 100.0f;
  d.curve.LastX = 10000.0f;
  d.curve.Points.fill(level);
  d.curve.Points[0] = level + 50.0f;  // at f_lo itself: never a valid point
  SaveMlsFile(path, d);
}

class FileSetTest : public ::testing::Test {
 protected:
  // Declared before the dialogs, so each test's files live in their own folder.
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::string Root() const { return (root / "box").string(); }
  // The record of a waterfall of the set "box <middle> ...<ext>" from z_start to z_stop in
  // steps of 1, normalised within 100 Hz ... 10 kHz.
  TWtfSettings SetOf(const char* middle, const char* ext, float z_start, float z_stop) const {
    TWtfSettings e;
    e.Mode = kWtfFile;
    e.SetRoot = Root();
    e.SetMiddle = middle;
    e.SetExt = ext;
    e.StartFreq = 100.0f;
    e.StopFreq = 10000.0f;
    e.ZStart = z_start;
    e.ZStep = 1.0f;
    e.ZStop = z_stop;
    // Spectra is the number of steps, one less than the number of curves: a range of 2 to 5 in
    // steps of 1 gives 3 and yields 4 curves.
    e.Spectra = static_cast<int>(z_stop - z_start);
    return e;
  }
};

// The kinds a set is made of, and the filter of the dialog that chooses one of its files:
// the stored kind's item first.
TEST(FileSetNames, KindsAndTheDialogsFilter) {
  struct Case {
    const char* ext;
    const char* kind;  // nullptr: not a kind of set
    const char* filter;
  };
  // The file's own kind is listed first and the others keep the order MLS, Sin, Log Sweep.
  // Upper-case ".LSW" is recognised, and an unknown or empty extension gives the default order.
  const Case cases[] = {
      {".mls", ".mls", "MLS files (*.mls);;Sin files (*.sin);;Log Sweep files (*.lsw)"},
      {".sin", ".sin", "Sin files (*.sin);;MLS files (*.mls);;Log Sweep files (*.lsw)"},
      {".lsw", ".lsw", "Log Sweep files (*.lsw);;MLS files (*.mls);;Sin files (*.sin)"},
      {".LSW", ".lsw", "Log Sweep files (*.lsw);;MLS files (*.mls);;Sin files (*.sin)"},
      {"", nullptr, "MLS files (*.mls);;Sin files (*.sin);;Log Sweep files (*.lsw)"},
      {".wtf", nullptr, "MLS files (*.mls);;Sin files (*.sin);;Log Sweep files (*.lsw)"},
  };
  for (const Case& c : cases) {
    const SetFileKind* k = SetFileKindOf(c.ext);
    if (c.kind) {
      ASSERT_NE(k, nullptr) << c.ext;
      EXPECT_STREQ(k->ext, c.kind);
    } else {
      EXPECT_EQ(k, nullptr) << c.ext;
    }
    EXPECT_EQ(SetFileFilter(c.ext), c.filter) << c.ext;
  }
  EXPECT_EQ(SetFileExtensions(), ".mls, .sin or .lsw");
}

TEST_F(FileSetTest, ScanFindsTheSetsFilesOnly) {
  // Only "box ms" files with .mls count, and "200.MLS" among them, so the extension is matched
  // without regard to case. The values come back sorted: 1, 2, 3.
  for (const char* n : {"box ms 300.mls", "box ms 100.mls", "box ms 200.MLS", "box ms 50.sin",
                        "box deg 400.mls", "box 500.mls", "other ms 600.mls", "box ms x.mls"})
    WriteMls(root / n, 0.0f);
  // The folder carries a matching name but is skipped.
  std::filesystem::create_directory(root / "box ms 700.mls");  // a folder is not a file
  const auto v = ScanFileSet(Root(), "ms", ".mls");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<double>{1.0, 2.0, 3.0}));
  const auto two_part = ScanFileSet(Root(), "", ".mls");
  EXPECT_FALSE(two_part);  // "box 500.mls" alone
  // A set that has only one value ("box 500.mls", "box deg 400.mls") gives nothing, as does a
  // missing folder.
  EXPECT_FALSE(ScanFileSet(Root(), "deg", ".mls"));
  EXPECT_FALSE(ScanFileSet((root / "missing" / "box").string(), "ms", ".mls"));
}

TEST_F(FileSetTest, AtMost145ValuesTheSmallestKept) {
  // The files hold only "x", because the scan reads names and not contents.
  for (int i = 0; i < 150; ++i) std::ofstream(root / ("s ms " + std::to_string(i) + ".mls")) << "x";
  const auto v = ScanFileSet((root / "s").string(), "ms", ".mls");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->size(), 145u);
  // Of the values 0 to 1.49, the smallest 145 are kept, ending at 144 / 100 = 1.44.
  EXPECT_DOUBLE_EQ(v->back(), 1.44);
}

TEST_F(FileSetTest, LoadSetCurveReadsTheStoredCurve) {
  WriteMls(root / "box ms 100.mls", -6.0f);
  const auto c = LoadSetCurve(root / "box ms 100.mls");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Points[5], -6.0f);
  // A missing file and a file that is not MLS both give an empty result.
  EXPECT_FALSE(LoadSetCurve(root / "box ms 999.mls"));
  std::ofstream(root / "bad ms 100.mls") << "not an MLS file";
  EXPECT_FALSE(LoadSetCurve(root / "bad ms 100.mls"));
}

// A sinusoidal file as the stepped-sine window saves it: the analytic high-pass measurement
// raised by `gain_db`, its curve built from the scaled table. Returns the stored curve.
TCurveRecord WriteSin(const std::filesystem::path& path, double gain_db) {
  SinMeasurement m = test::AnalyticSinMeasurement();
  // A gain in dB becomes an amplitude factor: −4 dB gives 10^(−4/20) ≈ 0.631, applied to both
  // parts of each complex value.
  const float g = static_cast<float>(std::pow(10.0, gain_db / 20.0));
  for (int i = 0; i < SinTableCount(m.results.Fundamental); ++i) {
    m.results.Fundamental[i].Re *= g;
    m.results.Fundamental[i].Im *= g;
  }
  SinCurveOptions o;
  // Smoothing is off, so the stored curve follows the scaled table point for point.
  o.smooth = false;
  m.curve = BuildSinCurve(m.results.Fundamental, m.settings, o).curve;
  SaveSinFile(path, m);
  return m.curve;
}

TEST_F(FileSetTest, LoadSetCurveReadsASinusoidalFilesCurve) {
  const TCurveRecord stored = WriteSin(root / "box ms 100.sin", -4.0);
  const auto s = LoadSetCurve(root / "box ms 100.sin");
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, stored);
  EXPECT_FALSE(LoadSetCurve(root / "box ms 999.sin"));  // no such file

  // Damaged and curve-less files give nothing: cut by one byte, and a version-4 file.
  auto bytes = ReadFileBytes(root / "box ms 100.sin", 1u << 20);
  bytes.pop_back();
  WriteFileAtomic(root / "box ms 200.sin", bytes);
  EXPECT_FALSE(LoadSetCurve(root / "box ms 200.sin"));
  WriteFileAtomic(root / "box ms 300.sin", test::V4SinFile(false, true, 40));
  EXPECT_FALSE(LoadSetCurve(root / "box ms 300.sin"));
}

TEST_F(FileSetTest, WaterfallOfASinusoidalSetKeepsTheLevelSteps) {
  // Values 1, 2, 3 at 0, -3 and -6 dB.
  for (int i = 1; i <= 3; ++i)
    WriteSin(root / ("box dB " + std::to_string(i * 100) + ".sin"), -3.0 * (i - 1));
  TWtfSettings e = SetOf("dB", ".sin", 1.0f, 3.0f);
  // The same checks run without a reference and with value 2 as reference.
  for (const char* ref : {"", "2"}) {
    e.ZRef = ref;
    const FileSetResult r = ComputeFileWaterfall(e);
    ASSERT_FALSE(r.failed_file) << ref;
    ASSERT_EQ(r.result.curves.size(), 3u);
    const auto& c = r.result.curves;
    // Curve 2 is value 1 (0 dB), curve 0 value 3 (-6 dB); the steps survive normalisation.
    for (int i = 0; i < kCurvePoints; i += 97) {
      EXPECT_NEAR(c[2].Points[i] - c[1].Points[i], 3.0f, 1e-3f) << ref << " " << i;
      EXPECT_NEAR(c[1].Points[i] - c[0].Points[i], 3.0f, 1e-3f) << ref << " " << i;
    }
    // The maximum of the value-1 curve is taken only within the normalising range of 100 Hz to 10
    // kHz.
    const GridIndexRange in = GridIndicesBetween(c[2], e.StartFreq, e.StopFreq);
    float top = c[2].Points[in.first];
    for (int i = in.first; i <= in.last; ++i) top = std::max(top, c[2].Points[i]);
    if (*ref) {
      // Referenced to value 2: that curve is 0 dB everywhere.
      for (float p : c[1].Points) ASSERT_EQ(p, 0.0f);
      EXPECT_NEAR(top, 3.0f, 1e-3f);
    } else {
      EXPECT_EQ(top, 0.0f);
    }
  }
}

TEST_F(FileSetTest, WaterfallOfASetWithAndWithoutReference) {
  // Values 1 to 5 at −2, −4, −6, −8 and −10 dB.
  for (int i = 1; i <= 5; ++i)
    WriteMls(root / ("box ms " + std::to_string(i * 100) + ".mls"), -2.0f * i);
  TWtfSettings e = SetOf("ms", ".mls", 2.0f, 5.0f);
  FileSetResult r = ComputeFileWaterfall(e);
  ASSERT_FALSE(r.failed_file);
  ASSERT_EQ(r.result.curves.size(), 4u);
  // Curve M is the first file (value 2, -4 dB), curve 0 the last (value 5, -10 dB); the
  // largest value within the range (-4 dB) goes to 0.
  EXPECT_EQ(r.result.curves[3].Points[100], 0.0f);
  // Value 5 at −10 dB minus the top value 2 at −4 dB gives −6.
  EXPECT_EQ(r.result.curves[0].Points[100], -6.0f);
  EXPECT_EQ(r.result.working.ZTop, 0.0f);

  e.ZRef = "4";  // curve k = 3 - (4 - 2) / 1 = 1
  r = ComputeFileWaterfall(e);
  EXPECT_EQ(r.result.curves[1].Points[100], 0.0f);
  // Value 2 at −4 dB against the reference value 4 at −8 dB gives +4.
  EXPECT_EQ(r.result.curves[3].Points[100], 4.0f);
  EXPECT_EQ(r.result.working.ZTop, 10.0f);

  e.ZStop = 6.0f;
  // A range of 2 to 6 now needs a fifth file, and the one missing file is named in the result.
  e.Spectra = 4;  // "box ms 600.mls" is missing
  dialogs.Clear();
  r = ComputeFileWaterfall(e);
  ASSERT_TRUE(r.failed_file);
  EXPECT_EQ(r.failed_file->filename(), "box ms 600.mls");
}

TEST_F(FileSetTest, DialogChecksOfTheFileMode) {
  // Names 50, 100 and 150 give the values 0.5, 1.0 and 1.5.
  for (int i = 1; i <= 3; ++i) WriteMls(root / ("box ms " + std::to_string(i * 50) + ".mls"), 0.0f);
  TWtfSettings working, edited;
  double shift = 0.0;
  WtfSettingsEdit edit(working, edited, shift);
  std::string f1, f2;
  // A name without a number warns and chooses nothing.
  EXPECT_FALSE(edit.ChooseSetFile(root / "box.mls", f1, f2));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid File Name!");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  ASSERT_TRUE(edit.ChooseSetFile(root / "box ms 100.mls", f1, f2));
  EXPECT_EQ(edited.SetRoot, Root());
  EXPECT_EQ(SetRootText(edited), Root() + " ms");
  EXPECT_EQ(f1, "100");
  EXPECT_EQ(f2, "10000");
  // Choosing a file also makes its folder the data folder of the general setup.
  EXPECT_EQ(GeneralSetup().General.DataFolder, root.path().string());

  struct Case {
    const char *z_start, *z_stop, *z_ref, *f1, *f2;
    const char* message;  // nullptr: accepted
  };
  // The set spans 0.5 to 1.5. Starts below it, stops above it, a stop equal to the start, a
  // reference outside the range, a stop frequency below the start and a start frequency of 0 are
  // each refused with their own message.
  const Case cases[] = {
      {"x", "1.5", "", "100", "10000", "Invalid Z-Start"},
      {"0.5", "", "", "100", "10000", "Invalid Z-Stop"},
      {"0.5", "1.5", "a", "100", "10000", "Invalid Z-Ref"},
      {"0.5", "1.5", "", "100", "50", "Stop Frequency less than Start Frequency"},
      {"0.5", "1.5", "", "0", "50", "Invalid Start Frequency"},
      {"0.4", "1.5", "", "100", "10000", "Invalid Z-Start"},
      {"0.5", "1.6", "", "100", "10000", "Invalid Z-Stop"},
      {"1.0", "1.0", "", "100", "10000", "Invalid Z-Stop"},
      {"0.5", "1.5", "2.0", "100", "10000", "Invalid Z-Ref"},
      {"0.5", "1.5", "1.0", "100", "10000", nullptr},
  };
  WtfDialogInput in;
  in.mode = kWtfFile;
  for (const Case& c : cases) {
    in.z_start = c.z_start, in.z_stop = c.z_stop, in.z_ref = c.z_ref;
    in.start_freq = c.f1, in.stop_freq = c.f2;
    dialogs.Clear();
    const auto refused = edit.Ok(in);
    if (c.message) {
      ASSERT_EQ(dialogs.Messages().size(), 1u) << c.message;
      EXPECT_EQ(dialogs.Messages()[0].text, c.message);
      EXPECT_TRUE(refused.has_value());
    } else {
      EXPECT_TRUE(dialogs.Messages().empty());
      EXPECT_FALSE(refused.has_value());
    }
  }
  // The accepted case stores a step of 0.5 and (1.5 − 0.5) / 0.5 = 2 spectra, and keeps the
  // reference text as typed.
  EXPECT_EQ(edited.ZStep, 0.5f);
  EXPECT_EQ(edited.Spectra, 2);
  EXPECT_EQ(edited.ZRef, "1.0");

  // A set of one file is incorrect.
  std::filesystem::remove(root / "box ms 100.mls");
  std::filesystem::remove(root / "box ms 150.mls");
  dialogs.Clear();
  // Only value 0.5 is left, so the dialog points back at the root control with "Incorrect File
  // Set".
  in.z_start = "0.5", in.z_stop = "0.5", in.z_ref = "";
  EXPECT_EQ(edit.Ok(in), WtfControl::Root);
  EXPECT_EQ(dialogs.Messages().at(0).text, "Incorrect File Set");
}

}  // namespace
}  // namespace vorn
