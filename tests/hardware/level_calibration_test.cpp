// The level calibration against the virtual lab's own board, whose true gains are known:
// every table it finds, its file, its progress, and how it ends when something goes wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "files/record_io.h"
#include "hardware/level_calibration.h"
#include "hw_fixture.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

class LevelCalibration : public ::testing::Test {
 protected:
  void Start(bool ideal = false, double noise = 0) {
    HardwareOptions o;
    o.backend = "sim";
    o.dut = "wire";
    o.noise = noise;
    o.ideal_board = ideal;
    session_ = std::make_unique<HardwareSession>(o);
    ASSERT_EQ(session_->ErrorCode(), 0);
    lab_ = CurrentVirtualLab();
  }
  void TearDown() override {
    SetWriteFailureAfterForTesting(-1);
    session_.reset();
  }
  static std::vector<std::uint8_t> FileBytes() { return ReadFileBytes(LevelCalibrationPath()); }
  // A previous calibration on disk and in force, distinct from anything the lab measures.
  static TLevelCalibration PlantPrevious() {
    TLevelCalibration t = LevelTablesOf(Board());
    for (float& g : t.RangeGain) g *= 1.2f;
    t.MaxOut = 2.5f;
    t.PadFactor = 0.05f;
    t.LevelScale = 0.9f;
    WriteLevelCalibration(t);
    EXPECT_TRUE(LoadLevelCalibration());
    return t;
  }
  static void ExpectTablesInForce(const TLevelCalibration& t) {
    EXPECT_EQ(kLevelCalibrationLayout.Encode(LevelTablesOf(Board())),
              kLevelCalibrationLayout.Encode(t));
  }

  test::TempDataRoot root_;
  std::unique_ptr<HardwareSession> session_;
  VirtualLab* lab_ = nullptr;
};

double Off(double measured, double truth) {
  return std::abs(measured / truth - 1.0);
}

TEST_F(LevelCalibration, FindsTheBoardsTrueGains) {
  Start();
  const LabBoardGains& g = lab_->Gains();
  // Uncalibrated, the tables are the nominal design, which this board is not.
  EXPECT_GT(Off(Board().MaxOut, g.max_out), 0.02);
  EXPECT_GT(Off(Board().RangeGain[4], g.RangeGain(0, 32768)), 0.01);
  EXPECT_GT(Off(Board().PadFactor, g.pad), 0.02);

  std::vector<int> percents;
  std::vector<std::string> texts;
  Board().InputRange = 3;
  SetInputRange(3);
  const double start_ms = ActiveBackend().clock->NowMs();
  const TLevelCalibration t = RunLevelCalibration({.progress = [&](int p, const std::string& s) {
    percents.push_back(p);
    texts.push_back(s);
  }});

  // Waits and audio time as a board takes them (the lab's clock moves by exactly those).
  RecordProperty("board_seconds",
                 static_cast<int>((ActiveBackend().clock->NowMs() - start_ms) / 1000.0));
  // The full-scale output within the comparator search's last step of 0.01 %.
  EXPECT_GE(t.MaxOut, g.max_out * (1 - 3e-5));
  EXPECT_LE(t.MaxOut, g.max_out / 0.9999 * (1 + 3e-5));
  EXPECT_LT(Off(t.PadFactor, g.pad), 0.005);
  int mid = 15;
  for (int i = 15; i >= 0; --i)
    if (g.RecordGain(static_cast<std::uint16_t>(4096 * i)) >= 3.16) mid = i;
  EXPECT_EQ(t.MixerMid, 4096 * mid);
  for (int i = 0; i < 16; ++i)
    EXPECT_LT(Off(t.InGain[i], g.RecordGain(static_cast<std::uint16_t>(4096 * i))), 0.005) << i;
  for (int r = -4; r <= 4; ++r)
    EXPECT_LT(Off(t.RangeGain[r + 4], g.RangeGain(r, t.MixerMid)), 0.005) << "range " << r;
  for (int j = 0; j < 64; ++j) EXPECT_LT(Off(t.OutAtten[j], g.Attenuator(j)), 0.005) << j;
  double worst = Off(t.PadFactor, g.pad);
  for (int r = -4; r <= 4; ++r)
    worst = std::max(worst, Off(t.RangeGain[r + 4], g.RangeGain(r, t.MixerMid)));
  for (int j = 0; j < 64; ++j) worst = std::max(worst, Off(t.OutAtten[j], g.Attenuator(j)));
  for (int i = 0; i < 16; ++i)
    worst = std::max(worst, Off(t.InGain[i], g.RecordGain(static_cast<std::uint16_t>(4096 * i))));
  RecordProperty("worst_table_deviation_ppm", static_cast<int>(worst * 1e6));

  // In force, in the file, and the board back on range 0 with its loops off.
  ExpectTablesInForce(t);
  const std::vector<std::uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 632u);
  EXPECT_EQ(test::At<std::int32_t>(bytes, 28), 650);
  EXPECT_EQ(bytes, LevelCalibrationBytes(t));
  EXPECT_EQ(Board().InputRange, 0);
  EXPECT_FALSE(Box().loop_a);
  EXPECT_FALSE(Box().loop_b);

  // Progress: the reference search, the input gains, the output sweep, then 100.
  std::vector<int> want = {0, 2, 4, 6, 8, 10};
  for (int i = 0; i < 16; ++i) want.push_back(10 + i);
  for (int j = 0; j < 5; ++j) want.push_back(25 + j);
  want.insert(want.end(), {30, 35, 37});
  for (int j = 0; j < 64; ++j) want.push_back(37 + j);
  want.push_back(100);
  EXPECT_EQ(percents, want);
  EXPECT_EQ(texts.front(), kLevelCalibrationText);
  EXPECT_EQ(texts[1], kLevelReferenceText);
  EXPECT_EQ(texts[5], kLevelInputText);
  EXPECT_EQ(texts[texts.size() - 2], kLevelOutputText);
  EXPECT_EQ(texts.back(), kLevelCalibrationText);

  // Loaded by the next session, as the program does at start-up.
  session_.reset();
  Start();
  ExpectTablesInForce(LevelTablesOf(BoardState{}));
  ASSERT_TRUE(LoadLevelCalibration());
  ExpectTablesInForce(t);
}

TEST_F(LevelCalibration, ComparatorThatTripsAtHalfScale) {
  Start();
  const float vref = static_cast<float>(lab_->Gains().max_out * 0.5);
  lab_->Firmware().SetVref(vref);
  BoxReset();  // the box's memory is read again
  ASSERT_EQ(Box().vref, vref);
  const TLevelCalibration t = RunLevelCalibration();
  EXPECT_NEAR(t.MaxOut / (vref / 0.5), 1.0, 1.3e-4);
}

// Each way a calibration can go wrong leaves the previous file byte for byte and the
// previous tables, range and switches in force.
TEST_F(LevelCalibration, FailuresKeepThePreviousCalibration) {
  struct Case {
    std::string name;
    int stuck;          // comparator stuck (-1 works)
    long long fail_at;  // write failure after this many bytes (-1 none)
    int stop_after;     // measurements before stopping (-1 never)
    std::string message;
  };
  const std::vector<Case> cases = {
      {"comparator never trips", 0, -1, -1, kComparatorStuckText},
      {"comparator always tripped", 1, -1, -1, kComparatorStuckText},
      {"write fails", -1, 100, -1, "could not be written"},
      {"stopped in the output sweep", -1, -1, 60, kLevelStoppedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    const TLevelCalibration previous = PlantPrevious();
    const std::vector<std::uint8_t> before = FileBytes();
    Board().InputRange = -1;
    SetInputRange(-1);
    SetLoops(false, true);
    const double t0 = ActiveBackend().clock->NowMs();
    lab_->Firmware().SetComparatorStuck(c.stuck);
    SetWriteFailureAfterForTesting(c.fail_at);
    int measured = 0;
    LevelCalibrationCallbacks cb;
    cb.stop = [&] { return c.stop_after >= 0 && measured++ >= c.stop_after; };
    try {
      RunLevelCalibration(cb);
      ADD_FAILURE() << "no failure";
    } catch (const LevelCalibrationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    SetWriteFailureAfterForTesting(-1);
    EXPECT_EQ(FileBytes(), before);
    ExpectTablesInForce(previous);
    EXPECT_EQ(Board().InputRange, -1);
    EXPECT_FALSE(Box().loop_a);
    EXPECT_TRUE(Box().loop_b);
    // Bounded: a stuck comparator ends within seconds of board time.
    EXPECT_LT(ActiveBackend().clock->NowMs() - t0, 200000.0);
    session_.reset();
  }
}

TEST_F(LevelCalibration, OutputSweepLowersTheRangeOneStepAtATime) {
  Start();
  // The channel A gain (counts per volt) at every output step, as the sweep leaves it.
  std::vector<double> gains;
  RunLevelCalibration({.progress = [&](int p, const std::string& s) {
    if (s == kLevelOutputText && p > 37) gains.push_back(lab_->InputGain());
  }});
  ASSERT_EQ(gains.size(), 63u);
  const LabBoardGains& g = lab_->Gains();
  const double most_sensitive = 32767.0 / std::sqrt(2.0) * g.RangeGain(-4, Board().MixerMid);
  int changes = 0;
  for (std::size_t i = 1; i < gains.size(); ++i) {
    const double ratio = gains[i] / gains[i - 1];
    if (ratio == 1.0) continue;
    ++changes;
    EXPECT_GT(ratio, 2.5) << i;  // one 10 dB step, never two
    EXPECT_LT(ratio, 4.0) << i;
  }
  EXPECT_NEAR(gains.back() / most_sensitive, 1.0, 1e-9);  // ends on -4, not beyond
  EXPECT_GE(changes, 4);
}

TEST_F(LevelCalibration, FilesOfAnotherVersionOrDamagedAreIgnored) {
  Start();
  const TLevelCalibration defaults = LevelTablesOf(Board());
  TLevelCalibration t = defaults;
  t.MaxOut = 2.0f;
  std::vector<std::uint8_t> good = LevelCalibrationBytes(t);
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto with_version = [&](std::int32_t v) {
    std::vector<std::uint8_t> b = good;
    test::Put(b, 28, v);
    return b;
  };
  cases.push_back({"version 600", with_version(600)});
  cases.push_back({"version 651", with_version(651)});
  cases.push_back({"short", {good.begin(), good.end() - 1}});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"long", longer});
  std::vector<std::uint8_t> nan = good;
  test::Put(nan, 260 + 8, std::nanf(""));
  cases.push_back({"not a number", nan});
  std::vector<std::uint8_t> negative = good;
  test::Put(negative, 620, -1.0f);
  cases.push_back({"negative MaxOut", negative});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(LevelCalibrationPath(), c.bytes);
    EXPECT_FALSE(LoadLevelCalibration());
    ExpectTablesInForce(defaults);
  }
  WriteFileAtomic(LevelCalibrationPath(), good);
  EXPECT_TRUE(LoadLevelCalibration());
  EXPECT_EQ(Board().MaxOut, 2.0f);
}

TEST_F(LevelCalibration, MeasureLevelReadsHalfThePeak) {
  Start(/*ideal=*/true);
  // Ideal board, pad on, step 0, range -2: a wire returns every sample unchanged.
  SetPlaybackAttenuation(0);
  SetOutputPad(true);
  SetInputRange(-2);
  std::vector<std::int16_t> tone(512);
  for (double a : {0.5, 0.1, 0.9}) {
    BuildTestTone(a, tone.data());
    PlayLoop(tone.size(), tone.data());
    HardwareSleepMs(100);  // past the output's latency
    EXPECT_NEAR(MeasureLevel() / (a * 32767 / 2), 1.0, 2e-4) << a;
    StopPlay();
  }
}

TEST_F(LevelCalibration, NeedsTheBoard) {
  session_ = std::make_unique<HardwareSession>(HardwareOptions{.backend = "none"});
  EXPECT_THROW(RunLevelCalibration(), LevelCalibrationError);
  EXPECT_FALSE(std::filesystem::exists(LevelCalibrationPath()));
}

}  // namespace
}  // namespace vorn
