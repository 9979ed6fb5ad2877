// MLS files at every size: exact length, identical reopening, and refusals that leave the
// loaded document untouched (curve and texts included).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "mls/mls_file.h"
#include "test_support.h"

namespace vorn {
namespace {

MlsDocument Document(int n, std::uint16_t fs) {
  MlsDocument d;
  d.settings.size = n;
  d.settings.fs = fs;
  d.settings.window_start = 3;
  d.settings.window_stop = n - 1;
  d.settings.f_start = fs / 2400.0f;
  d.settings.f_stop = fs * 0.4654f;
  d.settings.range_t_stop = static_cast<float>(n) / fs * 1000.0f;
  d.settings.smoothing = 3;
  d.settings.date = 46000.25;
  d.name_notes.notes = "tweeter, 0.5 m";
  d.arrays.Resize(n);
  for (int k = 0; k < n; ++k) {
    d.arrays.impulse_re[k] = std::cos(0.003f * k) / (2.0f + k);
    d.arrays.impulse_im[k] = -1e-6f * (k % 29);
    d.arrays.spectrum_re[k] = 0.5f / (1.0f + 1e-3f * k);
    d.arrays.spectrum_im[k] = 1e-4f * (k % 13);
  }
  d.curve.FirstX = d.settings.f_start;
  d.curve.LastX = d.settings.f_stop;
  d.curve.Shown = 1;
  d.curve.UnitCode = d.settings.unit;
  for (int i = 0; i < 2048; ++i) d.curve.Points[i] = -6.0f * std::log2(1.0f + i / 100.0f);
  return d;
}

void ExpectSameDocument(const MlsDocument& a, const MlsDocument& b, const std::string& what) {
  EXPECT_EQ(a.settings, b.settings) << what;
  EXPECT_TRUE(a.arrays.impulse_re == b.arrays.impulse_re) << what;
  EXPECT_TRUE(a.arrays.impulse_im == b.arrays.impulse_im) << what;
  EXPECT_TRUE(a.arrays.spectrum_re == b.arrays.spectrum_re) << what;
  EXPECT_TRUE(a.arrays.spectrum_im == b.arrays.spectrum_im) << what;
  EXPECT_EQ(a.curve, b.curve) << what;
  EXPECT_EQ(a.name_notes.notes, b.name_notes.notes) << what;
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
  EXPECT_EQ(std::filesystem::file_size(path), 956u + 16u * n + 8212u);
  MlsDocument back;
  ASSERT_EQ(OpenMlsFile(path, back).status, MlsOpenStatus::Loaded);
  ExpectSameDocument(back, d, std::to_string(n));
  EXPECT_EQ(back.name_notes.name, "m.mls");
  EXPECT_FLOAT_EQ(back.settings.range_t_stop, 1000.0f * n / fs);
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
  auto with_size = [&](std::int32_t n) {
    auto b = good;
    std::memcpy(b.data() + 772 + 36, &n, 4);
    return b;
  };
  auto with_version = [&](const char* text) {
    auto b = good;
    b[21] = static_cast<std::uint8_t>(std::strlen(text));
    std::memset(b.data() + 22, 0, 4);
    std::memcpy(b.data() + 22, text, std::strlen(text));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"size 0", with_size(0)},
      {"size 4095", with_size(4095)},
      {"size 131073", with_size(131073)},
      {"size 262144", with_size(262144)},
      {"largest int size", with_size(std::numeric_limits<std::int32_t>::max())},
      {"smallest int size", with_size(std::numeric_limits<std::int32_t>::min())},
      {"last byte of the curve missing", {good.begin(), good.end() - 1}},
      {"arrays cut in the middle", {good.begin(), good.begin() + 956 + 8 * 131072}},
      {"settings cut", {good.begin(), good.begin() + 800}},
      {"empty", {}},
      {"version 6.51", with_version("6.51")},
      {"version 9.99", with_version("9.99")},
  };
  const MlsDocument before = Document(4096, 48000);
  MlsDocument loaded = before;
  for (const Case& c : cases) {
    WriteFileAtomic(root / "bad.mls", c.bytes);
    dialogs.Clear();
    EXPECT_NE(OpenMlsFile(root / "bad.mls", loaded).status, MlsOpenStatus::Loaded) << c.name;
    EXPECT_EQ(dialogs.Messages().size(), 1u) << c.name;
    ExpectSameDocument(loaded, before, c.name);
  }
  // The same bytes undamaged load.
  WriteFileAtomic(root / "bad.mls", good);
  EXPECT_EQ(OpenMlsFile(root / "bad.mls", loaded).status, MlsOpenStatus::Loaded);
  EXPECT_EQ(loaded.settings.size, 131072);
}

}  // namespace
}  // namespace vorn
