// MLS files at every size: exact length, identical reopening, and refusals that leave the
// loaded document untouched (curve and texts included).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "damaged_files.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "mls/mls_file.h"
#include "test_support.h"

namespace vorn {
namespace {

// Fills every part of a document with values that vary by index and by size, so a field dropped or
// shifted on saving shows. At 48000 Hz the range comes to 20 Hz and 22339.2 Hz, and TimeXStop to
// the period in milliseconds, e.g. 4096 / 48000 * 1000 = 85.33.
MlsDocument Document(int n, std::uint16_t fs) {
  MlsDocument d;
  d.settings.Size = n;
  d.settings.Rate = fs;
  d.settings.WindowStart = 3;
  d.settings.WindowStop = n - 1;
  d.settings.StartFreq = fs / 2400.0f;
  d.settings.StopFreq = fs * 0.4654f;
  d.settings.TimeXStop = static_cast<float>(n) / fs * 1000.0f;
  d.settings.Smoothing = 3;
  d.settings.Date = 46000.25;
  d.name_notes.Notes = "tweeter, 0.5 m";
  d.arrays.Resize(n);
  for (int k = 0; k < n; ++k) {
    d.arrays.impulse_re[k] = std::cos(0.003f * k) / (2.0f + k);
    d.arrays.impulse_im[k] = -1e-6f * (k % 29);
    d.arrays.spectrum_re[k] = 0.5f / (1.0f + 1e-3f * k);
    d.arrays.spectrum_im[k] = 1e-4f * (k % 13);
  }
  d.curve.FirstX = d.settings.StartFreq;
  d.curve.LastX = d.settings.StopFreq;
  d.curve.Shown = 1;
  d.curve.UnitCode = d.settings.Unit;
  for (int i = 0; i < 2048; ++i) d.curve.Points[i] = -6.0f * std::log2(1.0f + i / 100.0f);
  return d;
}

// Compares what a file carries; Name is left out because opening sets it from the file name. The
// arrays go through EXPECT_TRUE so a mismatch does not print up to 131072 values.
void ExpectSameDocument(const MlsDocument& a, const MlsDocument& b, const std::string& what) {
  EXPECT_EQ(a.settings, b.settings) << what;
  EXPECT_TRUE(a.arrays.impulse_re == b.arrays.impulse_re) << what;
  EXPECT_TRUE(a.arrays.impulse_im == b.arrays.impulse_im) << what;
  EXPECT_TRUE(a.arrays.spectrum_re == b.arrays.spectrum_re) << what;
  EXPECT_TRUE(a.arrays.spectrum_im == b.arrays.spectrum_im) << what;
  EXPECT_EQ(a.curve, b.curve) << what;
  EXPECT_EQ(a.name_notes.Notes, b.name_notes.Notes) << what;
}

class MlsFileSizes : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_P(MlsFileSizes, ExactLengthAndIdenticalReopening) {
  const auto [n, fs] = GetParam();
  const MlsDocument d = Document(n, static_cast<std::uint16_t>(fs));
  const auto path = SaveMlsFile(root / "m.mls", d);
  // The length grows by 16 bytes per sample, four float arrays of n, on top of fixed parts: for n
  // = 4096 that is 956 + 65536 + 8212 = 74704 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 956u + 16u * n + 8212u);
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(path, back).status, MlsOpenStatus::Loaded);
  ExpectSameDocument(back, d, std::to_string(n));
  EXPECT_EQ(back.name_notes.Name, "m.mls");
  EXPECT_FLOAT_EQ(back.settings.TimeXStop, 1000.0f * n / fs);
  EXPECT_TRUE(dialogs.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(EverySize, MlsFileSizes,
                         ::testing::Values(std::pair{4096, 48000}, std::pair{8192, 24000},
                                           std::pair{16384, 48000}, std::pair{32768, 12000},
                                           std::pair{65536, 8000}, std::pair{131072, 8000}));

// The largest file, damaged in the ways that matter, over a loaded document of another size.
TEST(MlsFileRefusal, LargestFileDamagedLeavesTheLoadedDocumentAlone) {
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  const auto good = ReadFileBytes(SaveMlsFile(root / "big.mls", Document(131072, 8000)));
  const MlsDocument before = Document(4096, 48000);
  MlsDocument loaded = before;
  // The damage uses the same offsets as the 4096-sample test with 131072 as the sample count; each
  // copy must be refused with exactly one message and leave the other-sized document as it was.
  for (const test::DamagedFile& c : test::DamagedCopies(good, {772 + 36, kMlsDataOffset, 131072})) {
    WriteFileAtomic(root / "bad.mls", c.bytes);
    dialogs.Clear();
    EXPECT_NE(OpenMlsFile(root / "bad.mls", loaded).status, MlsOpenStatus::Loaded) << c.name;
    EXPECT_EQ(dialogs.Messages().size(), 1u) << c.name;
    ExpectSameDocument(loaded, before, c.name);
  }
  // The same bytes undamaged load.
  WriteFileAtomic(root / "bad.mls", good);
  // Loading the undamaged bytes into the same document shows the refusals came from the damage
  // alone, and that a successful open does replace the 4096-sample document.
  EXPECT_EQ(OpenMlsFile(root / "bad.mls", loaded).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(loaded.settings.Size, 131072);
}

}  // namespace
}  // namespace vorn
