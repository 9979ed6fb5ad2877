/*
 * Tests the signal generator: planning and building looping sines and bursts, two-tone signals on
 * a 16384-point grid, sample scaling, raw signal files, the 544-byte state block, numeric field
 * parsing, and the input form. Samples flow from PlanSine's SinePlan into BuildSine. The form
 * flows from GenInputInitialTexts, which turns a GeneratorState into texts, back through
 * ApplyGenInput, which parses the texts and writes the state only when it accepts them. Every form
 * test shares kSampleRate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "files/user_dialogs.h"
#include "hardware/field_number.h"
#include "hardware/generator_input.h"
#include "hardware/generator_signals.h"
#include "hardware/generator_state.h"
#include "hardware/signal_file.h"
#include "test_support.h"

namespace vorn {
namespace {

// Frequency of the strongest bin of a loop (DFT over the whole loop).
double DominantFrequency(const std::vector<std::int16_t>& x, double rate) {
  const std::size_t n = x.size();
  double best = -1.0;
  std::size_t best_k = 0;
  // Bins run from 1 to n/2-1, so DC and the Nyquist bin never win; the strict comparison below
  // keeps the lowest bin on a tie.
  for (std::size_t k = 1; k < n / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // Reducing k*i modulo n keeps the angle within one turn, so large products lose no precision
      // in cos and sin.
      const double a = 2.0 * std::numbers::pi * static_cast<double>((k * i) % n) / n;
      re += x[i] * std::cos(a);
      im -= x[i] * std::sin(a);
    }
    const double p = re * re + im * im;
    if (p > best) best = p, best_k = k;
  }
  // Bin k of an n-point DFT is k*rate/n Hz: for example, bin 22 of 1024 at 48000 gives exactly
  // 1031.25.
  return best_k * rate / n;
}

// Inputs to PlanSine and the plan fields it should give; on and off are milliseconds, so 10 ms at
// 48 kHz is 480 samples.
struct SineCase {
  float frequency, on, off;
  int tone, off_samples, periods;
};

TEST(GeneratorSine, LoopHoldsWholePeriods) {
  const SineCase cases[] = {
      {1000.0f, 0, 0, 48, 0, 1},          // P = 48 exactly: one period
      {1031.25f, 0, 0, 512, 0, 11},       // P = 46.5454...: 11 periods are 512.00006 samples
      {440.0f, 0, 0, 1200, 0, 11},        // P = 109.0909...: 11 periods are 1200 samples
      {20.0f, 0, 0, 2400, 0, 1},          // P above 2000: one period
      {1.5f, 0, 0, 32000, 0, 1},          // the longest periods that still fit the play buffer
      {997.0f, 0, 0, 2022, 0, 42},        // never within 0.0005: the first sum beyond 2000
      {1000.0f, 10, 90, 480, 4320, 1},    // burst: 480 samples of tone, 4320 zeros
      {1031.25f, 5, 0, 512, 0, 11},       // 240 on samples fit into one 512 loop
      {1031.25f, 20, 10, 1024, 480, 11},  // 960 on samples: the loop is doubled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    // PlanSine takes the sample rate first, then the frequency and the on and off times.
    const SinePlan p = PlanSine(48000.0f, c.frequency, c.on, c.off);
    EXPECT_EQ(p.tone_samples, c.tone);
    EXPECT_EQ(p.off_samples, c.off_samples);
    EXPECT_EQ(p.periods, c.periods);
  }
}

TEST(GeneratorSine, 1031HzLoopsSeamlesslyAtItsFrequency) {
  const SinePlan p = PlanSine(48000.0f, 1031.25f, 0, 0);
  // The second argument scales the amplitude; 1.0 is full scale, 32767.
  const auto loop = BuildSine(p, 1.0f);
  ASSERT_EQ(loop.size(), 512u);
  // Two loops are 1024 samples holding exactly 22 periods: bin 22 of a 1024-point DFT.
  std::vector<std::int16_t> two(loop);
  // Doubling the loop gives 22 whole periods in 1024 points, so the peak falls exactly on a bin
  // and DOUBLE_EQ can hold.
  two.insert(two.end(), loop.begin(), loop.end());
  EXPECT_DOUBLE_EQ(DominantFrequency(two, 48000.0), 1031.25);
  // The sample after the loop's end continues the sine: the loop has no seam.
  EXPECT_EQ(loop[0], 0);
  // The second sample is the sine one step into the plan's exact period, rounded with
  // RoundToSample.
  EXPECT_EQ(loop[1], RoundToSample(std::sin(2.0 * std::numbers::pi / p.period) * 32767.0));
}

TEST(GeneratorSine, SamplesAndBurstZeros) {
  // At 1000 Hz the period is 48 samples: the peak is at 12 and the trough at 36, and 444 is
  // 9*48+12.
  const auto x = BuildSine(PlanSine(48000.0f, 1000.0f, 10, 90), 0.5f);
  ASSERT_EQ(x.size(), 4800u);
  EXPECT_EQ(x[12], RoundToSample(0.5 * 32767.0));  // quarter period: the peak
  EXPECT_EQ(x[12], 16384);                         // 16383.5 rounds to the even integer
  EXPECT_EQ(x[36], -16384);
  EXPECT_EQ(x[444], 16384);  // the tenth period is still tone
  // Everything after the 480 tone samples (10 ms) is the 90 ms of silence.
  for (std::size_t i = 480; i < x.size(); ++i) ASSERT_EQ(x[i], 0) << i;
}

TEST(GeneratorSine, UnplayableFrequenciesGiveNothing) {
  // 1.4 Hz is just below the 1.5 Hz accepted above, and 96000 Hz is above half the rate.
  for (float f : {0.0f, -5.0f, NAN, INFINITY, 96000.0f, 1.4f, 1e-9f}) {
    EXPECT_EQ(PlanSine(48000.0f, f, 0, 0).Length(), 0) << f;
  }
  // Burst times add no silence when the frequency itself is refused.
  EXPECT_TRUE(BuildSine(PlanSine(48000.0f, 0.0f, 10, 10), 1.0f).empty());
}

TEST(GeneratorTwoTone, TonesMoveUpToTheGrid) {
  // The grid step is 48000/16384 = 2.9296875 Hz; 1000 Hz is bin 341.33, which moves up to 342, and
  // 2000 Hz is bin 682.67, which moves up to 683.
  EXPECT_EQ(TwoToneBin(48000.0f, 1000.0f), 342);
  EXPECT_EQ(TwoToneBin(48000.0f, 2000.0f), 683);
  EXPECT_EQ(TwoToneBin(48000.0f, 1031.25f), 352);  // on the grid already: stays
  EXPECT_DOUBLE_EQ(342 * 48000.0 / 16384, 1001.953125);
  EXPECT_DOUBLE_EQ(683 * 48000.0 / 16384, 2000.9765625);

  // The arguments are rate, frequency 1, frequency 2, level 1 %, level 2 %, then an overall scale.
  const auto x = BuildTwoTone(48000.0f, 1000.0f, 2000.0f, 50.0f, 25.0f, 0.8f);
  ASSERT_EQ(x.size(), 16384u);
  // Project onto the two grid tones: amplitudes 0.8*50 % and 0.8*25 % of 32767.
  for (auto [bin, level] : {std::pair{342, 0.4}, std::pair{683, 0.2}}) {
    double s = 0.0;
    for (int i = 0; i < 16384; ++i) {
      // Only the sine projection is taken, so each tone must start at zero phase for the level to
      // show in full.
      s += x[i] * std::sin(2.0 * std::numbers::pi * ((static_cast<long>(i) * bin) % 16384) / 16384);
    }
    // 2/N times the projection is the tone's peak; dividing by 32767 makes it a fraction of full
    // scale (0.8 * 50 % = 0.4).
    EXPECT_NEAR(2.0 * s / 16384 / 32767.0, level, 1e-4) << bin;
  }
}

TEST(GeneratorTwoTone, LevelsAboveFullScaleClip) {
  // Two 100 % tones at the same frequency would reach twice full scale; the extremes must saturate
  // at the int16 limits, not wrap.
  const auto x = BuildTwoTone(48000.0f, 1000.0f, 1000.0f, 100.0f, 100.0f, 1.0f);
  int lo = 0, hi = 0;
  for (auto v : x) lo = std::min<int>(lo, v), hi = std::max<int>(hi, v);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(lo, -32768);
}

TEST(GeneratorScale, RoundsAndOnlyAttenuates) {
  // Halving gives 8555, 1.5 and 16383.5 for the last three values, which shows rounding rather
  // than truncation.
  std::vector<std::int16_t> x = {17110, -17110, 3, 32767};
  ApplyScale(x, 0.5f);
  EXPECT_EQ(x, (std::vector<std::int16_t>{8555, -8555, 2, 16384}));  // 1.5 -> 2, 16383.5 -> 16384
  // A scale of 1.0 leaves the samples as they are.
  ApplyScale(x, 1.0f);
  EXPECT_EQ(x[0], 8555);
}

TEST(SignalFile, LongFileIsCutTo32767Samples) {
  test::TempDir dir;
  std::vector<std::int16_t> samples(50000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(i * 7 - 20000);
  WriteSignalFile(dir / "long.sig", samples);
  // 50000 samples are written as 100000 bytes, two per sample, with nothing else in the file.
  ASSERT_EQ(std::filesystem::file_size(dir / "long.sig"), 100000u);
  const auto read = ReadSignalFile(dir / "long.sig");
  // Reading stops after 32767 samples; those are the file's first ones.
  ASSERT_EQ(read.size(), 32767u);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin()));

  // Exact bytes: little-endian, no header; an odd trailing byte is not a sample.
  const std::uint8_t bytes[] = {0x34, 0x12, 0xFF, 0x7F, 0x00, 0x80, 0x55};
  WriteFileAtomic(dir / "short.sig", bytes);
  EXPECT_EQ(ReadSignalFile(dir / "short.sig"), (std::vector<std::int16_t>{0x1234, 32767, -32768}));
  // A file that does not exist reads as no samples and does not throw.
  EXPECT_TRUE(ReadSignalFile(dir / "missing.sig").empty());
  // Empty and one-byte files hold no sample.
  for (std::size_t n : {0u, 1u}) {
    WriteFileAtomic(dir / "empty.sig", std::span<const std::uint8_t>(bytes, n));
    EXPECT_TRUE(ReadSignalFile(dir / "empty.sig").empty()) << n;
  }
}

TEST(GeneratorState, BlockLayoutAndRoundTrip) {
  GeneratorState s;
  RecordWriter w;
  WriteGeneratorState(w, s);
  const auto& b = w.Data();
  // The block is 544 bytes: kind at byte 0, six floats from byte 4, the MLS size as an int at 28,
  // and the path from byte 32.
  ASSERT_EQ(b.size(), 544u);
  RecordReader r(b);
  EXPECT_EQ(r.U8(), 2);
  r.Seek(4);
  EXPECT_EQ(r.F32(), 1031.25f);
  EXPECT_EQ(r.F32(), 2062.5f);
  EXPECT_EQ(r.F32(), 0.0f);
  EXPECT_EQ(r.F32(), 0.0f);
  EXPECT_EQ(r.F32(), 50.0f);
  EXPECT_EQ(r.F32(), 50.0f);
  EXPECT_EQ(r.I32(), 16384);
  // Byte 32 holds the path's length, so an empty path is a single zero.
  EXPECT_EQ(b[32], 0);  // empty path

  s.Kind = SignalKind::File;
  s.FilePath = "/data/signal/PINK16384.SIG";
  s.TimeOn = 10.0f;
  s.Reserved[7] = 0xAB;
  RecordWriter w2;
  // One leading byte shows that the block is written from the writer's current position, not from
  // offset 0.
  w2.U8(9);  // the block need not start a file
  WriteGeneratorState(w2, s);
  EXPECT_EQ(w2.Data()[1], 1);
  // The length of the path comes before its text.
  EXPECT_EQ(w2.Data()[1 + 32], s.FilePath.size());
  // Reserved bytes start 288 bytes into the block and are kept as they are.
  EXPECT_EQ(w2.Data()[1 + 288 + 7], 0xAB);
  RecordReader r2(w2.Data(), 1);
  EXPECT_EQ(ReadGeneratorState(r2), s);
  // Reading starts at 1 and ends at 1 + 544.
  EXPECT_EQ(r2.Position(), 545u);

  // A block cut to 500 bytes is too short and must throw FileError rather than read past the end.
  RecordReader cut(std::span(w2.Data()).first(500), 1);
  EXPECT_THROW(ReadGeneratorState(cut), FileError);
}

TEST(GeneratorState, ZeroBlockReadsButIsNotPlayable) {
  const std::vector<std::uint8_t> zeros(544, 0);
  RecordReader r(zeros);
  const GeneratorState s = ReadGeneratorState(r);
  // A block of zeros still reads, but kind 0 and MLS size 0 fail their checks.
  EXPECT_FALSE(IsSignalKind(s.Kind));
  EXPECT_FALSE(IsGeneratorMlsSize(s.MlsSize));
  EXPECT_TRUE(IsSignalKind(SignalKind::Mls));
  EXPECT_TRUE(IsGeneratorMlsSize(32768));
}

TEST(FieldNumber, ParsesPointDecimalsOnly) {
  EXPECT_EQ(ParseFieldNumber("1031.25"), 1031.25f);
  EXPECT_EQ(ParseFieldNumber(" 17 "), 17.0f);
  // Exponent notation is accepted; comma decimals, infinities, NaN and trailing characters are
  // not.
  EXPECT_EQ(ParseFieldNumber("1e3"), 1000.0f);
  for (const char* bad : {"12,5", "", "  ", "abc", "1.2.3", "12a", "inf", "nan", "."}) {
    EXPECT_FALSE(ParseFieldNumber(bad).has_value()) << bad;
  }
  EXPECT_EQ(FormatTwoDecimals(1031.25f), "1031.25");
  EXPECT_EQ(FormatTwoDecimals(17.0f), "17.00");
  EXPECT_TRUE(NumericFieldAcceptsKey('7'));
  EXPECT_TRUE(NumericFieldAcceptsKey('.'));
  EXPECT_TRUE(NumericFieldAcceptsKey('\b'));
  EXPECT_FALSE(NumericFieldAcceptsKey(','));
  // Neither the comma nor the minus sign can be typed, so negative values cannot be entered from
  // the keyboard.
  EXPECT_FALSE(NumericFieldAcceptsKey('-'));
}

constexpr int kSampleRate = 48000;
using Msg = GenInputMessage;
using Msgs = std::vector<GenInputMessage>;

TEST(GenInputForm, OpensWithStoredValuesAnd32k) {
  GeneratorState s;
  s.MlsSize = 4096;
  const auto t = GenInputInitialTexts(s);
  EXPECT_EQ(t.frequency, "1031.25");
  EXPECT_EQ(t.time_on, "0.00");
  EXPECT_EQ(t.freq2, "2062.50");
  EXPECT_EQ(t.level1, "50.00");
  // The stored MLS size of 4096 does not carry over: the choice opens at 32k.
  EXPECT_EQ(kGenMlsSizeNames[t.mls_choice], std::string("32k"));
  EXPECT_EQ(GenInputLabels(SignalKind::Sine),
            (std::vector<std::string>{"Frequency [Hz]", "Time On [ms]", "Time Off [ms]"}));
  EXPECT_EQ(GenInputLabels(SignalKind::TwoTone).size(), 4u);
}

TEST(GenInputForm, BurstTooLongBecomesContinuousSine) {
  GeneratorState s;
  GenInputTexts t = GenInputInitialTexts(s);
  t.frequency = "1000";
  t.time_on = "600";
  // 600 + 82.5 = 682.5 ms goes past the limit; the frequency is still stored, but the burst
  // becomes a continuous tone and an ERROR is reported.
  t.time_off = "82.5";
  GenInputResult r = ApplyGenInput(SignalKind::Sine, t, kSampleRate, s);
  EXPECT_TRUE(r.stored);
  EXPECT_EQ(r.messages, (Msgs{{"Ton+Toff time too large", "ERROR"}}));
  EXPECT_EQ(s.Frequency, 1000.0f);
  EXPECT_EQ(s.TimeOn, 0.0f);
  EXPECT_EQ(s.TimeOff, 0.0f);

  t.time_off = "82";  // exactly 682 ms is allowed
  r = ApplyGenInput(SignalKind::Sine, t, kSampleRate, s);
  EXPECT_TRUE(r.stored);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(s.TimeOn, 600.0f);
  EXPECT_EQ(s.TimeOff, 82.0f);
}

TEST(GenInputForm, InvalidValuesStoreNothing) {
  GeneratorState s;
  s.Kind = SignalKind::Mls;
  const GeneratorState before = s;
  GenInputTexts t = GenInputInitialTexts(s);
  t.freq1 = "1000";
  // One unparseable field refuses the whole form, and the other fields are not stored either.
  t.level2 = "12,5";
  GenInputResult r = ApplyGenInput(SignalKind::TwoTone, t, kSampleRate, s);
  EXPECT_FALSE(r.stored);
  EXPECT_EQ(s, before);
  EXPECT_EQ(r.messages, (Msgs{{"Invalid Input Values", "WARNING"}}));

  t = GenInputInitialTexts(s);
  t.frequency = "0";
  EXPECT_FALSE(ApplyGenInput(SignalKind::Sine, t, kSampleRate, s).stored);
  EXPECT_EQ(s, before);

  t = GenInputInitialTexts(s);
  t.freq1 = "1000";
  t.freq2 = "2000";
  t.level1 = "30";
  EXPECT_TRUE(ApplyGenInput(SignalKind::TwoTone, t, kSampleRate, s).stored);
  EXPECT_EQ(s.Kind, SignalKind::TwoTone);
  EXPECT_EQ(s.Frequency, 1000.0f);
  EXPECT_EQ(s.Frequency2, 2000.0f);
  EXPECT_EQ(s.Level1, 30.0f);

  // Choice 0 is 4096, and applying the form as Mls switches the kind.
  t.mls_choice = 0;
  EXPECT_TRUE(ApplyGenInput(SignalKind::Mls, t, kSampleRate, s).stored);
  EXPECT_EQ(s.MlsSize, 4096);
  EXPECT_EQ(s.Kind, SignalKind::Mls);
}

// Signals the board cannot play as typed: a frequency above half the rate, two tones
// beyond full scale in sum. Each is refused with its message and nothing is stored;
// the limits themselves are accepted.
TEST(GenInputForm, UnplayableSignalsAreRefusedWithAMessage) {
  const Msg too_high_48k{"Frequency too high (at most 24000 Hz)", "WARNING"};
  const Msg too_high_8k{"Frequency too high (at most 4000 Hz)", "WARNING"};
  const Msg too_loud{"Level too high (Level 1 + Level 2 at most 100 %)", "WARNING"};
  struct Case {
    SignalKind kind;
    int rate;
    std::vector<std::string> fields;  // frequency/on/off or f1/f2/l1/l2
    std::optional<Msg> refused;
  };
  // The limits are inclusive: a frequency equal to half the rate is accepted, and so is a level
  // sum of exactly 100 (70 + 30).
  const std::vector<Case> cases = {
      {SignalKind::Sine, 48000, {"100000000", "0", "0"}, too_high_48k},
      {SignalKind::Sine, 48000, {"24000.01", "0", "0"}, too_high_48k},
      {SignalKind::Sine, 48000, {"24000", "0", "0"}, std::nullopt},
      {SignalKind::Sine, 8000, {"4001", "0", "0"}, too_high_8k},
      {SignalKind::Sine, 8000, {"4000", "0", "0"}, std::nullopt},
      {SignalKind::TwoTone, 48000, {"1000", "30000", "10", "10"}, too_high_48k},
      {SignalKind::TwoTone, 48000, {"30000", "1000", "10", "10"}, too_high_48k},
      {SignalKind::TwoTone, 48000, {"1000", "2000", "500", "0"}, too_loud},
      {SignalKind::TwoTone, 48000, {"1000", "2000", "50", "50.01"}, too_loud},
      {SignalKind::TwoTone, 48000, {"1000", "2000", "70", "30"}, std::nullopt},
  };
  // Each case starts from Mls, so any stored change of kind is visible.
  for (const Case& c : cases) {
    GeneratorState s;
    s.Kind = SignalKind::Mls;
    const GeneratorState before = s;
    GenInputTexts t = GenInputInitialTexts(s);
    if (c.kind == SignalKind::Sine) {
      t.frequency = c.fields[0], t.time_on = c.fields[1], t.time_off = c.fields[2];
    } else {
      t.freq1 = c.fields[0], t.freq2 = c.fields[1], t.level1 = c.fields[2], t.level2 = c.fields[3];
    }
    const GenInputResult r = ApplyGenInput(c.kind, t, c.rate, s);
    // Names the case in failure output by its first two fields and the rate.
    const std::string what = c.fields[0] + " " + c.fields[1] + " at " + std::to_string(c.rate);
    if (c.refused) {
      EXPECT_FALSE(r.stored) << what;
      EXPECT_EQ(r.messages, Msgs{*c.refused}) << what;
      EXPECT_EQ(s, before) << what;
    } else {
      EXPECT_TRUE(r.stored) << what;
      EXPECT_TRUE(r.messages.empty()) << what;
      EXPECT_EQ(s.Kind, c.kind) << what;
      EXPECT_EQ(s.Frequency, std::stof(c.fields[0])) << what;
    }
  }
}

TEST(GenInputForm, BrowseRequestsTheSignalFolder) {
  test::TempDataRoot root;
  // The request opens a file in the data root's signal folder with the sig extension; it does not
  // save one.
  const FileDialogRequest req = SignalFileDialogRequest();
  EXPECT_EQ(req.title, "Select a Signal File");
  EXPECT_EQ(req.default_ext, "sig");
  EXPECT_EQ(std::filesystem::path(req.directory), root.path() / "signal");
  EXPECT_FALSE(req.save);

  GeneratorState s;
  GenInputTexts t = GenInputInitialTexts(s);
  t.file_name = (root / "signal/WHITE.SIG").string();
  // A File signal stores the typed path unchanged.
  EXPECT_TRUE(ApplyGenInput(SignalKind::File, t, kSampleRate, s).stored);
  EXPECT_EQ(s.Kind, SignalKind::File);
  EXPECT_EQ(s.FilePath, t.file_name);
}

}  // namespace
}  // namespace vorn
