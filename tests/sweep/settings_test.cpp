// The settings record's bytes and the dialog's rules, which the window and vorn-cli share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files/record_io.h"
#include "sweep/sweep_settings.h"
#include "sweep/sweep_settings_edit.h"
#include "test_support.h"

namespace vorn {
namespace {

// Fields get values at their offsets in the record, and a byte in Gaps comes back unchanged.
TEST(SweepSettings, RecordBytesSitAtTheirOffsetsAndGapsSurvive) {
  TSweepSettings s;
  s.StartFreq = 15.0f;
  s.Averages = 7;
  s.Size = 32768;
  s.Channel = 2;
  s.Unit = kMlsDbspl;
  s.Alignment = kAlignReference;
  s.OutputLevel = -6.0f;
  s.Date = 46000.25;
  s.RelRef = -6.5f;
  // The check at b[30] shows that Gaps is indexed by record offset: Gaps[30] is byte 30 of the
  // record.
  s.Gaps[30] = 0x5A;
  RecordWriter w;
  WriteSweepSettings(w, s);
  const std::vector<std::uint8_t> b = w.Take();
  // The record's size is fixed whatever the field values are.
  ASSERT_EQ(b.size(), kSweepSettingsSize);
  float f;
  std::memcpy(&f, &b[0], 4);
  EXPECT_EQ(f, 15.0f);
  std::int32_t i;
  std::memcpy(&i, &b[16], 4);
  EXPECT_EQ(i, 7);
  std::memcpy(&i, &b[20], 4);
  EXPECT_EQ(i, 32768);
  // Channel, Unit and Alignment each take a single byte, at offsets 26, 27 and 28.
  EXPECT_EQ(b[26], 2);
  EXPECT_EQ(b[27], kMlsDbspl);
  EXPECT_EQ(b[28], kAlignReference);
  EXPECT_EQ(b[30], 0x5A);
  double d;
  std::memcpy(&d, &b[40], 8);
  EXPECT_EQ(d, 46000.25);
  std::memcpy(&f, &b[48], 4);
  EXPECT_EQ(f, -6.5f);
  // Reading the bytes back must give settings equal to s, the gap byte included.
  RecordReader r(b);
  EXPECT_EQ(ReadSweepSettings(r), s);
}

// Each case changes a single field of the defaults, so a refusal comes from that field alone; the
// defaults themselves pass.
TEST(SweepSettings, RulesRefuseEachFieldOutOfRange) {
  EXPECT_FALSE(SweepSettingsProblem(DefaultSweepSettings()));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (*change)(TSweepSettings&);
  };
  // The cases are captureless lambdas converted to function pointers, and they cannot capture the
  // local nan, because a const float, unlike a const integer, must be captured to be read; they
  // can name a static without capturing it.
  static float nan_value;
  nan_value = nan;
  const Case cases[] = {
      {"rate", [](TSweepSettings& s) { s.Rate = 44100; }},
      {"f1 below 1 Hz", [](TSweepSettings& s) { s.StartFreq = 0.5f; }},
      {"f1 NaN", [](TSweepSettings& s) { s.StartFreq = nan_value; }},
      {"f2 above half the rate", [](TSweepSettings& s) { s.StopFreq = 24001.0f; }},
      {"f2 under 8 f1", [](TSweepSettings& s) { s.StartFreq = 3000.0f; }},
      {"T short", [](TSweepSettings& s) { s.Seconds = 0.49f; }},
      {"T long", [](TSweepSettings& s) { s.Seconds = 60.5f; }},
      {"tail short", [](TSweepSettings& s) { s.TailSeconds = 0.05f; }},
      {"averages 0", [](TSweepSettings& s) { s.Averages = 0; }},
      {"averages 1001", [](TSweepSettings& s) { s.Averages = 1001; }},
      {"size not a power of two", [](TSweepSettings& s) { s.Size = 10000; }},
      {"size beyond the tail", [](TSweepSettings& s) { s.Size = 65536; }},
      {"channel", [](TSweepSettings& s) { s.Channel = 3; }},
      {"unit Ohm", [](TSweepSettings& s) { s.Unit = kMlsOhm; }},
      {"alignment", [](TSweepSettings& s) { s.Alignment = 2; }},
      {"reference beside channel B",
       [](TSweepSettings& s) {
         // Reference alignment and channel B are each allowed alone, but the rules refuse them
         // together.
         s.Alignment = kAlignReference;
         s.Channel = 1;
       }},
      {"level NaN", [](TSweepSettings& s) { s.OutputLevel = nan_value; }},
      {"dBRel reference NaN", [](TSweepSettings& s) { s.RelRef = nan_value; }},
  };
  // Each case starts from fresh defaults, so earlier changes do not carry over.
  for (const Case& c : cases) {
    TSweepSettings s = DefaultSweepSettings();
    c.change(s);
    EXPECT_TRUE(SweepSettingsProblem(s)) << c.what;
  }
  // The limits themselves are allowed.
  TSweepSettings s = DefaultSweepSettings();
  // The limits are inclusive: with 24001 Hz refused as above half the rate, 24000 Hz is exactly
  // half of 48000.
  s.StartFreq = 1.0f;
  s.StopFreq = 24000.0f;
  s.Seconds = 60.0f;
  s.Averages = 1000;
  EXPECT_FALSE(SweepSettingsProblem(s));
}

// The size is the largest power of two within tail times rate, capped at 131072: 0.1 s gives 4800
// and so 4096, 0.35 s gives 16800 and so 16384, 2.8 s gives 134400 and so 131072, and 30 s stays
// at the cap.
TEST(SweepSettings, ANewTailCutsTheSizeToWhatItHolds) {
  struct Case {
    float tail;
    std::int32_t fits;
  };
  for (const Case& c : {Case{0.1f, 4096}, Case{0.35f, 16384}, Case{1.0f, 32768}, Case{2.8f, 131072},
                        Case{30.0f, 131072}}) {
    EXPECT_EQ(SweepSizeForTail(c.tail, 48000), c.fits) << c.tail;
    TSweepSettings s;
    // Starting at the cap makes SetSweepTail cut the size down, and the result must pass the
    // rules.
    s.Size = 131072;
    SetSweepTail(s, c.tail);
    EXPECT_EQ(s.Size, c.fits);
    EXPECT_FALSE(SweepSettingsProblem(s)) << c.tail;
  }
}

TEST(SweepSettings, SetupFileKeepsTheRecordAndRefusesABrokenOne) {
  test::TempDataRoot root;
  // In a fresh data root no setup has been saved, so loading gives the defaults.
  EXPECT_EQ(LoadSweepSetup(), DefaultSweepSettings());
  TSweepSettings s;
  s.Seconds = 12.5f;
  // A setup the rules accept is loaded back exactly as it was saved.
  SaveSweepSetup(s);
  EXPECT_EQ(LoadSweepSetup(), s);
  s.Seconds = 100.0f;  // a record the rules refuse: the defaults again
  SaveSweepSetup(s);
  EXPECT_EQ(LoadSweepSetup(), DefaultSweepSettings());
}

}  // namespace
}  // namespace vorn
