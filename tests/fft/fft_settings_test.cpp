/*
 * Tests the 256-byte settings record and the rules around it: field offsets of a default record, a
 * full round trip, old 72-byte reads, deriving and repairing the frequency range, hold kind,
 * units, list mappings, captions, the info text and parsing of averages and trigger delay.
 */
#include "fft/fft_settings.h"

#include <gtest/gtest.h>

#include "record_bytes.h"

namespace vorn {
namespace {

using test::At;

TEST(FftSettings, DefaultRecordBytesSitAtTheirOffsets) {
  RecordWriter w;
  WriteFftSettings(w, TFFTSettings{});
  const auto& b = w.Data();
  ASSERT_EQ(b.size(), 256u);
  EXPECT_EQ(At<float>(b, 4), -100.0f);
  EXPECT_EQ(At<float>(b, 8), 20.0f);
  EXPECT_EQ(At<float>(b, 12), 22339.2f);
  EXPECT_EQ(At<std::uint32_t>(b, 16), 4096u);
  EXPECT_EQ(At<std::uint16_t>(b, 20), 48000);
  EXPECT_EQ(b[22], 0);
  EXPECT_EQ(b[23], 1);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(At<std::int32_t>(b, 28), 1);
  EXPECT_EQ(At<std::int32_t>(b, 32), 1);
  EXPECT_EQ(b[36], 1);
  EXPECT_EQ(At<float>(b, 76), 20.0f);
  EXPECT_EQ(At<float>(b, 80), 22339.2f);
  EXPECT_EQ(At<float>(b, 88), -100.0f);
  EXPECT_EQ(At<float>(b, 96), 22339.2f);
  // In a default record, bytes 100 to 255 are all zero.
  for (std::size_t i = 100; i < 256; ++i) ASSERT_EQ(b[i], 0) << i;
}

// Many fields get non-default values, so a round trip shows any of them being dropped.
TFFTSettings Unusual() {
  TFFTSettings s;
  s.Graph1Top = 10;
  s.Size = 16384;
  s.Rate = 24000;
  s.IntTrigger = 1;
  s.FreeRun = 0;
  s.Axis = kFftAxisThird;
  s.Window = kFftFlatTop;
  s.AvgMode = kFftAvgLin;
  s.TargetAverages = 20;
  s.AverageCount = 7;
  s.Unit = kFftDbrel;
  s.Channel = kFftChAB;
  s.MaxHold = 1;
  s.TimeData = 1;
  s.Overload = 1;
  s.TriggerDelay = 480;
  s.MicSensA = 12.5f;
  s.MicSensB = 50.0f;
  s.Date = 46000.75;
  s.RelRef = -6.0f;
  s.Graph2XStop = 20.0f;
  return s;
}

TEST(FftSettings, RoundTripKeepsEveryField) {
  RecordWriter w;
  WriteFftSettings(w, Unusual());
  RecordReader r(w.Data());
  EXPECT_EQ(ReadFftSettings(r), Unusual());
  // The reader stops exactly at the end of the record.
  EXPECT_EQ(r.Position(), 256u);
}

TEST(FftSettings, OldFilesRestoreOnlyTheFirst72Bytes) {
  RecordWriter w;
  WriteFftSettings(w, Unusual());
  RecordReader r(w.Data());
  // Date and MicSensB lie within the first 72 bytes and survive, while RelRef and the graph ranges
  // after them stay 0.
  const TFFTSettings s = ReadFftSettings(r, kFftSettingsOldSize);
  EXPECT_EQ(r.Position(), 72u);
  EXPECT_EQ(s.Date, 46000.75);
  EXPECT_EQ(s.MicSensB, 50.0f);
  EXPECT_EQ(s.RelRef, 0.0f);
  EXPECT_EQ(s.Graph1XStart, 0.0f);
  EXPECT_EQ(s.Graph2Bottom, 0.0f);
}

TEST(FftSettings, WindowReadsOnlyTheLowSevenBits) {
  RecordWriter w;
  WriteFftSettings(w, TFFTSettings{});
  auto b = w.Take();
  // With the top bit set, the reader still yields Hanning from the low seven bits.
  b[25] = 0x80 | kFftHanning;
  RecordReader r(b);
  EXPECT_EQ(ReadFftSettings(r).Window, kFftHanning);
}

TEST(FftSettings, TruncatedRecordThrows) {
  std::vector<std::uint8_t> b(100);
  RecordReader r(b);
  EXPECT_THROW(ReadFftSettings(r), FileError);
}

// The log start is 20 Hz at 48 kHz / 4096 but 8000 / 256 = 31.25 Hz at 256 points. On the log and
// third axes the stop scales with the rate: 3723.2 × 6 = 22339.2.
TEST(FftSettings, FrequencyRangeRule) {
  struct Case {
    std::uint16_t rate;
    std::uint32_t n;
    std::uint8_t axis;
    float start, stop;
  } cases[] = {
      {48000, 4096, kFftAxisLog, 20.0f, 22339.2f},
      {8000, 4096, kFftAxisThird, 8000.0f / 2400.0f, 3723.2f},
      {8000, 256, kFftAxisLog, 31.25f, 3723.2f},
      {24000, 4096, kFftAxisLinear, 0.0f, 10000.0f},
      {48000, 65536, kFftAxisLinear, 0.0f, 20000.0f},
  };
  for (const Case& c : cases) {
    TFFTSettings s;
    s.Rate = c.rate;
    s.Size = c.n;
    s.Axis = c.axis;
    ApplyFrequencyRange(s);
    EXPECT_NEAR(s.StartFreq, c.start, 1e-3) << c.rate << " " << c.n;
    EXPECT_NEAR(s.StopFreq, c.stop, 1e-2) << c.rate << " " << c.n;
    EXPECT_EQ(s.Graph1XStart, s.StartFreq);
    EXPECT_EQ(s.Graph2XStop, s.StopFreq);
  }
}

// A stored range that the rule cannot have made (unordered, or beyond half the rate) is
// replaced by the rule's; a narrower one inside the band stays.
TEST(FftSettings, StoredRangeOutsideTheBandTakesTheRule) {
  // At 48 kHz half the rate is 24000. A linear 0 to 24000 is kept, but a third-octave stop of
  // 30000, a zero start on the log axis and a start above the stop are all replaced.
  struct Case {
    std::uint8_t axis;
    float start, stop;
    bool kept;
  } cases[] = {
      {kFftAxisLog, 100.0f, 10000.0f, true},   {kFftAxisLinear, 0.0f, 24000.0f, true},
      {kFftAxisLog, 1.3583e30f, 2e30f, false}, {kFftAxisThird, 100.0f, 30000.0f, false},
      {kFftAxisLinear, 0.0f, 1e30f, false},    {kFftAxisLog, 0.0f, 10000.0f, false},
      {kFftAxisLog, 500.0f, 100.0f, false},
  };
  for (const Case& c : cases) {
    TFFTSettings s;
    s.Rate = 48000;
    s.Axis = c.axis;
    s.StartFreq = c.start;
    s.StopFreq = c.stop;
    TFFTSettings rule = s;
    ApplyFrequencyRange(rule);
    SanitiseFftSettings(s);
    EXPECT_EQ(s.StartFreq, c.kept ? c.start : rule.StartFreq) << c.start << " " << c.stop;
    EXPECT_EQ(s.StopFreq, c.kept ? c.stop : rule.StopFreq) << c.start << " " << c.stop;
  }
}

// MaxHold decides when it is set, and MinHold alone gives false. With neither set, the passed
// default is returned.
TEST(FftSettings, HoldKindFollowsTheRecord) {
  TFFTSettings s;
  EXPECT_TRUE(HoldKindFromRecord(s, true));
  EXPECT_FALSE(HoldKindFromRecord(s, false));
  s.MinHold = 1;
  EXPECT_FALSE(HoldKindFromRecord(s, true));
  s.MaxHold = 1;
  EXPECT_TRUE(HoldKindFromRecord(s, false));
}

TEST(FftSettings, UnitsOffsetsAndRanges) {
  // dBRel uses the negated reference: 3 gives -3.
  EXPECT_EQ(UnitOffset(kFftDbv, 10.0f, 3.0f), 0.0f);
  EXPECT_NEAR(UnitOffset(kFftDbu, 10.0f, 3.0f), 2.214f, 1e-6);
  EXPECT_NEAR(UnitOffset(kFftDbspl, 10.0f, 3.0f), 94.0f + 40.0f, 1e-4);
  EXPECT_NEAR(UnitOffset(kFftDbrel, 10.0f, 3.0f), -3.0f, 1e-6);
  EXPECT_EQ(UnitVerticalRange(kFftDbspl).top, 120.0f);
  EXPECT_EQ(UnitVerticalRange(kFftDbrel).bottom, -80.0f);
  EXPECT_EQ(UnitVerticalRange(kFftDbu).bottom, -100.0f);
}

TEST(FftSettings, ListPositionsMapToCodes) {
  EXPECT_EQ(ChannelCodeOfItem(3), kFftChAB);
  EXPECT_EQ(ChannelItemOfCode(kFftChAB), 3);
  EXPECT_EQ(UnitCodeOfItem(2), kFftDbrel);
  EXPECT_EQ(UnitCodeOfItem(3), kFftDbspl);
  EXPECT_EQ(UnitItemOfCode(kFftDbspl), 3);
}

TEST(FftSettings, Caption) {
  EXPECT_STREQ(FftCaption(kFftAxisLog), "FFT");
  EXPECT_STREQ(FftCaption(kFftAxisThird), "FFT - 1/3 OCTAVE");
  EXPECT_STREQ(FftCaption(kFftAxisSixth), "FFT - 1/6 OCTAVE");
  EXPECT_STREQ(FftCaption(kFftAxisLinear), "FFT");
}

TEST(FftSettings, InformationText) {
  TFFTSettings s;
  EXPECT_EQ(FftInfoText(s), "CH A   dBV   48kHz   4096   Rectangular   ");
  s = Unusual();
  s.RelRef = -6.0206f;
  // A reference of -6.0206 dB shows as the voltage 10^(-6.0206 / 20) ≈ 0.500 V, and Overload adds
  // OVERLOADED.
  EXPECT_EQ(FftInfoText(s), "CH A & B   dBRel(0.500V)   24kHz   16384   FlatTop   OVERLOADED");
}

TEST(FftSettings, TargetAveragesText) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t target;
  } cases[] = {{"0", true, 1}, {"-3", true, 1},   {"20", true, 20},  {" 7 ", true, 7},
               {"", true, 55}, {"x1", false, 55}, {"2.5", false, 55}};
  // Empty text succeeds and leaves 55. Non-positive numbers become 1, surrounding spaces are
  // ignored, and decimals or letters fail and leave 55.
  for (const Case& c : cases) {
    std::int32_t t = 55;
    EXPECT_EQ(ParseTargetAverages(c.text, t), c.ok) << c.text;
    EXPECT_EQ(t, c.target) << c.text;
  }
}

TEST(FftSettings, TriggerDelayInSamples) {
  std::int32_t n = -1;
  ASSERT_TRUE(ParseTriggerDelay("10", 48000, n));
  EXPECT_EQ(n, 480);
  EXPECT_EQ(TriggerDelayText(n, 48000), "10.000");
  ASSERT_TRUE(ParseTriggerDelay("0.0104", 48000, n));
  EXPECT_EQ(n, 0);  // 0.4992 samples rounds to 0
  EXPECT_FALSE(ParseTriggerDelay("ten", 48000, n));
  EXPECT_FALSE(ParseTriggerDelay("-1", 48000, n));
}

}  // namespace
}  // namespace vorn
