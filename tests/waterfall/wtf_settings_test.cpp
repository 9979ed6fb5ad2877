/*
 * Checks the byte layout of the 1352-byte waterfall settings record, the rules that make a record
 * usable, and how the setup file is saved and loaded. The setup file is a 260-byte header followed
 * by that record. Encode and Decode both go through kWtfSettingsLayout, so the offsets read here
 * pin down the layout. Each text is stored as a length byte followed by a fixed run of characters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "files/file_header.h"
#include "record_bytes.h"
#include "test_support.h"
#include "waterfall/wtf_settings.h"

namespace vorn {
namespace {

using test::At;
using test::Put;

// Expected default values and their offsets: ZSpan 40, frequencies 20 to 22339.2 Hz, 30 spectra,
// rate 48000 as 16 bits, mode byte 0, Z values of 1.0, and Rise 0.576.
TEST(WtfSettings, DefaultRecordBytes) {
  const std::vector<std::uint8_t> b = kWtfSettingsLayout.Encode(DefaultWtfSettings());
  ASSERT_EQ(b.size(), 1352u);
  EXPECT_EQ(At<std::int32_t>(b, 0), 40);
  EXPECT_EQ(At<float>(b, 4), 20.0f);
  EXPECT_EQ(At<float>(b, 8), 22339.2f);
  EXPECT_EQ(At<std::int32_t>(b, 12), 30);
  EXPECT_EQ(At<std::uint16_t>(b, 16), 48000);
  EXPECT_EQ(b[18], 0);
  // A zero length byte means an empty text, whatever bytes follow it.
  EXPECT_EQ(b[19], 0);   // root empty
  EXPECT_EQ(b[275], 0);  // extension empty
  // The middle text defaults to ms: length 2, then its two characters.
  EXPECT_EQ(b[280], 2);
  EXPECT_EQ(std::string(b.begin() + 281, b.begin() + 283), "ms");
  EXPECT_EQ(At<float>(b, 292), 1.0f);
  EXPECT_EQ(At<float>(b, 296), 1.0f);
  EXPECT_EQ(At<float>(b, 300), 1.0f);
  EXPECT_EQ(b[304], 0);
  EXPECT_EQ(At<float>(b, 316), 0.576f);
  EXPECT_EQ(b[320], 0);
  EXPECT_EQ(At<float>(b, 324), 0.0f);
  EXPECT_EQ(At<double>(b, 328), 0.0);
  // Everything after the date is zero.
  for (std::size_t i = 336; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(WtfSettings, FieldsLandAtTheirOffsetsAndRoundTrip) {
  TWtfSettings s;
  s.ZSpan = 80;
  s.StartFreq = 50.0f;
  s.StopFreq = 12000.0f;
  s.Spectra = 5;
  s.Rate = 24000;
  s.Mode = kWtfFile;
  s.SetRoot = "/data/box";
  s.SetExt = ".sin";
  s.SetMiddle = "deg";
  s.ZStart = 0.5f;
  s.ZStep = 0.25f;
  s.ZStop = 1.75f;
  s.ZRef = "1.00";
  s.Rise = 1.5f;
  s.Reference = true;
  s.ZTop = 30.0f;
  s.Date = 46000.5;
  const std::vector<std::uint8_t> b = kWtfSettingsLayout.Encode(s);
  // The length byte counts the nine characters of /data/box, which start at offset 20.
  EXPECT_EQ(b[19], 9);
  EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 29), "/data/box");
  EXPECT_EQ(std::string(b.begin() + 276, b.begin() + 280), ".sin");
  EXPECT_EQ(std::string(b.begin() + 305, b.begin() + 309), "1.00");
  EXPECT_EQ(b[320], 1);
  EXPECT_EQ(At<double>(b, 328), 46000.5);
  // Every field set here must come back unchanged after Encode and then Decode.
  EXPECT_EQ(kWtfSettingsLayout.Decode(b), s);
  // Texts longer than their fields are cut on writing.
  s.SetRoot = std::string(300, 'x');
  s.ZRef = "123456789012";
  const TWtfSettings back = kWtfSettingsLayout.Decode(kWtfSettingsLayout.Encode(s));
  // The root text keeps 255 characters, the most its length byte can count; the reference text
  // keeps 10.
  EXPECT_EQ(back.SetRoot.size(), 255u);
  EXPECT_EQ(back.ZRef, "1234567890");
}

// Spectra must lie in 1 to 60 and the mode must be a known one. Span 30 is refused, and the start
// frequency must be above zero and below the stop frequency. NaN or infinite floats and dates are
// refused.
TEST(WtfSettings, UsableRecords) {
  struct Case {
    const char* what;
    void (*change)(TWtfSettings&);
    bool usable;
  };
  const Case cases[] = {
      {"defaults", [](TWtfSettings&) {}, true},
      {"one spectrum of a set", [](TWtfSettings& s) { s.Spectra = 1; }, true},
      {"60 spectra", [](TWtfSettings& s) { s.Spectra = 60; }, true},
      {"no spectra", [](TWtfSettings& s) { s.Spectra = 0; }, false},
      {"61 spectra", [](TWtfSettings& s) { s.Spectra = 61; }, false},
      {"unknown mode", [](TWtfSettings& s) { s.Mode = 3; }, false},
      {"span 30", [](TWtfSettings& s) { s.ZSpan = 30; }, false},
      {"f_lo 0", [](TWtfSettings& s) { s.StartFreq = 0.0f; }, false},
      {"f_hi below f_lo", [](TWtfSettings& s) { s.StopFreq = 10.0f; }, false},
      {"NaN f_hi", [](TWtfSettings& s) { s.StopFreq = std::nanf(""); }, false},
      {"NaN step", [](TWtfSettings& s) { s.ZStep = std::nanf(""); }, false},
      {"infinite Z-Start", [](TWtfSettings& s) { s.ZStart = HUGE_VALF; }, false},
      {"NaN rise", [](TWtfSettings& s) { s.Rise = std::nanf(""); }, false},
      {"NaN top", [](TWtfSettings& s) { s.ZTop = std::nanf(""); }, false},
      {"NaN date", [](TWtfSettings& s) { s.Date = std::nan(""); }, false},
  };
  // Each case starts from the defaults and changes one field, so a failure points to the single
  // rule broken.
  for (const Case& c : cases) {
    TWtfSettings s;
    c.change(s);
    EXPECT_EQ(WtfSettingsUsable(s), c.usable) << c.what;
  }
}

TEST(WtfSettings, SetupFileIsHeaderAndEditedRecord) {
  test::TempDataRoot root;
  // With no setup file under the temporary root, loading falls back to the defaults.
  EXPECT_EQ(LoadWtfSetup().working, DefaultWtfSettings());  // no file: defaults
  TWtfSettings e;
  e.Spectra = 10;
  e.Mode = kWtfEtf;
  e.Rise = 1.0f;
  SaveWtfSetup(e);
  // The setup file has no name and notes block: 260 + 1352 = 1612 bytes.
  EXPECT_EQ(std::filesystem::file_size(WtfSetupPath()), 260u + 1352u);
  const WtfSettingsCopies c = LoadWtfSetup();
  EXPECT_EQ(c.working, e);
  EXPECT_EQ(c.edited, e);

  // Another version, another size, or an unusable record: the defaults, silently.
  std::vector<std::uint8_t> good = ReadFileBytes(WtfSetupPath());
  auto expect_defaults = [&](std::vector<std::uint8_t> b, const char* what) {
    WriteFileAtomic(WtfSetupPath(), b);
    EXPECT_EQ(LoadWtfSetup().working, DefaultWtfSettings()) << what;
  };
  auto other_version = good;
  // Byte 28 of the header holds the version as an int32; changing only that discards the whole
  // file.
  Put<std::int32_t>(other_version, 28, 649);
  expect_defaults(other_version, "version 649");
  expect_defaults({good.begin(), good.end() - 1}, "one byte short");
  auto longer = good;
  longer.push_back(0);
  expect_defaults(longer, "one byte long");
  auto absurd = good;
  // Record offset 12 is Spectra, so this sets it to 100000, far above 60. The file is discarded
  // even though its size and version are right.
  Put<std::int32_t>(absurd, 260 + 12, 100000);
  expect_defaults(absurd, "M 100000");
}

}  // namespace
}  // namespace vorn
