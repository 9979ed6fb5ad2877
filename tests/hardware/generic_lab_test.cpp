// The virtual lab's generic audio interface: its calibration with a loop cable and a
// voltmeter, the round trip it measures, and how overruns and an unplugged device end a
// transfer. Ground truth is the lab's own gains and latency.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "files/record_io.h"
#include "files/setup_file.h"
#include "generic_lab_support.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/generic_interface.h"
#include "hardware/interface_calibration.h"
#include "hardware/level_calibration_file.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn {
namespace {

class GenericLabTest : public ::testing::Test {
 protected:
  void SetUp() override { GeneralSetup() = SetupRecord{}; }
  void TearDown() override { GeneralSetup() = SetupRecord{}; }
  test::TempDataRoot root_;
};

TEST(GenericInterfaceText, Parses) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t xruns, unplug;
    int latency, converter;
  };
  const GenericLabOptions d;
  for (const Case& c : {
           Case{"generic", true, 0, 0, d.stream_latency, d.converter_latency},
           Case{"generic:xruns=5000", true, 5000, 0, d.stream_latency, d.converter_latency},
           Case{"generic:unplug=96000,latency=512,converter=40", true, 0, 96000, 512, 40},
           Case{"board", false, 0, 0, 0, 0},
           Case{"generic:xruns", false, 0, 0, 0, 0},
           Case{"generic:xruns=-1", false, 0, 0, 0, 0},
           Case{"generic:speed=3", false, 0, 0, 0, 0},
           Case{"generic:latency=1x", false, 0, 0, 0, 0},
       }) {
    GenericLabOptions o;
    ASSERT_EQ(ParseGenericInterface(c.text, o), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(o.xrun_every, c.xruns) << c.text;
    EXPECT_EQ(o.unplug_at, c.unplug) << c.text;
    EXPECT_EQ(o.stream_latency, c.latency) << c.text;
    EXPECT_EQ(o.converter_latency, c.converter) << c.text;
  }
}

TEST_F(GenericLabTest, StartsWithoutBoxAndSaysLevelsAreNotCalibrated) {
  HardwareSession hw(test::InterfaceLab());
  EXPECT_EQ(hw.ErrorCode(), 0);
  EXPECT_TRUE(VirtualLabActive());
  EXPECT_TRUE(GenericInterfaceActive());
  EXPECT_EQ(BoardDeviceName(), kGenericLabDeviceName);
  EXPECT_FALSE(LoadInterfaceCalibration("", 0));
  EXPECT_TRUE(LevelsUncalibrated());
  EXPECT_EQ(Board().PadFactor, 1.0f);  // no pad, one input range
  EXPECT_EQ(Board().RangeGain[0], Board().RangeGain[8]);
}

// The whole calibration against the lab's truth: the round trip to the sample, the output's
// full scale from the typed reading, the input's scale from the tone through the cable.
TEST_F(GenericLabTest, CalibrationFindsTheLabsGainsAndRoundTrip) {
  HardwareSession hw(test::InterfaceLab());
  GenericLab* lab = CurrentGenericLab();
  ASSERT_NE(lab, nullptr);
  std::vector<int> percents;
  LevelCalibrationCallbacks cb = test::UserAtTheBench();
  std::vector<std::string> asked;
  cb.confirm = [&](const std::string& text) {
    asked.push_back(text);
    return true;
  };
  cb.progress = [&](int pct, const std::string&) { percents.push_back(pct); };
  const LoopCheck loop = MeasureLoop(0);
  EXPECT_NEAR(loop.RoundTrip(), lab->RoundTrip(), 1);
  EXPECT_NEAR(loop.gain, lab->OutputVolts(1.0) / 2.1834, 0.002);  // the attenuator as it stands

  const TLevelCalibration t = RunLevelCalibration(cb);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], kCablePromptText);
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_NEAR(ConverterLatency(), lab->ConverterLatency(), 1);
  EXPECT_NEAR(t.MaxOut, 1.7371, 1.7371 * 0.001);
  for (float g : t.RangeGain) EXPECT_NEAR(g, 1.0 / 2.1834, 0.001 / 2.1834);
  EXPECT_EQ(t.PadFactor, 1.0f);
  EXPECT_FALSE(LevelsUncalibrated());

  // Kept for this interface only: in the file with the board's meaning, in the setup with
  // the interface's name and latency.
  const std::optional<TLevelCalibration> file = ReadLevelCalibration();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(LevelCalibrationBytes(*file), LevelCalibrationBytes(t));
  SetupRecord stored;
  ASSERT_TRUE(LoadSetup(stored, SetupPath()));
  EXPECT_EQ(stored.General.CalibratedDevice, std::string(kGenericLabDeviceName).substr(0, 31));
  EXPECT_NEAR(stored.General.ConverterLatency, lab->ConverterLatency(), 1);
}

// A loaded calibration puts every played sample back at index 0 of the capture: the
// position lag and the converters' part together.
TEST_F(GenericLabTest, PlayAndCaptureUsesTheMeasuredRoundTrip) {
  HardwareSession hw(test::InterfaceLab());
  RunLevelCalibration(test::UserAtTheBench());
  const std::size_t n = 8192;
  std::vector<std::int16_t> click(n, 0), capture(2 * n);
  click[100] = 20000;
  int delay = 0;
  PlayAndCapture(n, 2, 0, click.data(), capture.data(), delay);
  EXPECT_EQ(delay, CurrentGenericLab()->RoundTrip());
  const auto peak = std::max_element(capture.begin(), capture.begin() + n,
                                     [](int a, int b) { return std::abs(a) < std::abs(b); });
  EXPECT_EQ(peak - capture.begin(), 100);
}

TEST_F(GenericLabTest, LoadedAgainOnlyForTheInterfaceItBelongsTo) {
  {
    HardwareSession hw(test::InterfaceLab());
    RunLevelCalibration(test::UserAtTheBench());
  }
  const GeneralSettings& g = GeneralSetup().General;
  struct Case {
    std::string device;
    bool loads;
  };
  for (const Case& c :
       {Case{g.CalibratedDevice, true}, Case{"hw:CARD=Other", false}, Case{"", false}}) {
    HardwareSession hw(test::InterfaceLab());
    EXPECT_EQ(LoadInterfaceCalibration(c.device, 1187), c.loads) << c.device;
    EXPECT_EQ(LevelsUncalibrated(), !c.loads) << c.device;
    EXPECT_EQ(ConverterLatency(), c.loads ? 1187 : 0) << c.device;
  }
  // The board never takes a file made on a generic interface.
  HardwareSession board({.backend = "sim", .dut = "wire", .noise = 0});
  EXPECT_FALSE(LoadInterfaceCalibration(g.CalibratedDevice, 1187));
  EXPECT_FALSE(LevelsUncalibrated());
}

TEST_F(GenericLabTest, CalibrationThatCannotFinishLeavesEverythingAsItWas) {
  HardwareSession hw(test::InterfaceLab());
  const TLevelCalibration before = LevelTablesOf(Board());
  std::error_code ec;
  const bool setup_there = std::filesystem::exists(SetupPath(), ec);
  struct Case {
    const char* what;
    bool cable;
    bool confirm;
    std::vector<std::optional<std::string>> typed;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no cable", false, true, {"1.0"}, NoLoopText('A')},
      {"prompt cancelled", true, false, {"1.0"}, kLevelStoppedText},
      {"reading cancelled", true, true, {std::nullopt}, kLevelStoppedText},
      {"nonsense, then cancelled", true, true, {"abc", "0", "-2", std::nullopt}, kLevelStoppedText},
  };
  for (const Case& c : cases) {
    CurrentGenericLab()->SetCable(c.cable);
    std::size_t next = 0;
    int asked = 0;
    LevelCalibrationCallbacks cb;
    cb.confirm = [&](const std::string&) { return c.confirm; };
    cb.ask = [&](const std::string&) {
      ++asked;
      return next < c.typed.size() ? c.typed[next++] : std::nullopt;
    };
    try {
      RunLevelCalibration(cb);
      ADD_FAILURE() << c.what << ": finished";
    } catch (const LevelCalibrationError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    if (c.cable && c.confirm) {
      EXPECT_EQ(asked, static_cast<int>(c.typed.size())) << c.what;
    }
    EXPECT_EQ(LevelCalibrationBytes(LevelTablesOf(Board())), LevelCalibrationBytes(before))
        << c.what;
    EXPECT_TRUE(LevelsUncalibrated()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(LevelCalibrationPath())) << c.what;
    EXPECT_EQ(std::filesystem::exists(SetupPath(), ec), setup_there) << c.what;
  }
}

TEST(VoltmeterReading, AcceptsVoltsOnly) {
  test::TempDataRoot root;
  GeneralSetup() = SetupRecord{};
  HardwareSession hw(test::InterfaceLab());
  for (const char* typed : {"0,8686", " 0.8686 V", "0.8686v"}) {
    LevelCalibrationCallbacks cb = test::UserAtTheBench();
    cb.ask = [&](const std::string&) { return std::optional<std::string>(typed); };
    EXPECT_NEAR(RunLevelCalibration(cb).MaxOut, 2 * 0.8686, 1e-4) << typed;
  }
  GeneralSetup() = SetupRecord{};
}

// An overrun drops input frames: the transfer is made again and comes out whole; one
// that is interrupted every time is refused with its message.
TEST_F(GenericLabTest, OverrunsAreRepeatedOrRefusedNeverStitched) {
  const std::size_t n = 8192;
  std::vector<std::int16_t> ramp(n), clean(2 * n), again(2 * n);
  for (std::size_t i = 0; i < n; ++i) ramp[i] = static_cast<std::int16_t>(i % 4096 * 4);
  int delay = 0;
  {
    HardwareSession hw(test::InterfaceLab());
    PlayAndCapture(n, 2, 0, ramp.data(), clean.data(), delay);
  }
  {
    HardwareSession hw(test::InterfaceLab());
    GenericLab* lab = CurrentGenericLab();
    lab->InjectXrun();
    PlayAndCapture(n, 2, 0, ramp.data(), again.data(), delay);
    EXPECT_EQ(lab->Xruns(), 1u);
    EXPECT_TRUE(std::equal(clean.begin(), clean.begin() + n, again.begin()));
    std::vector<std::int16_t> block(2 * 4800);
    PlayLoop(n, ramp.data());
    lab->InjectXrun();
    CaptureBlock(4800, true, block.data());
    EXPECT_EQ(lab->Xruns(), 2u);
    StopPlay();
  }
  HardwareOptions o = test::InterfaceLab("wire", "generic:xruns=6000");
  HardwareSession hw(o);
  try {
    PlayAndCapture(n, 2, 0, ramp.data(), again.data(), delay);
    ADD_FAILURE() << "an interrupted cycle was accepted";
  } catch (const StreamGapError& e) {
    EXPECT_STREQ(e.what(), kStreamGapText);
  }
  EXPECT_THROW(MeasureLoop(0), StreamGapError);
}

TEST_F(GenericLabTest, UnpluggedDeviceEndsTheTransferWithItsMessage) {
  HardwareSession hw(test::InterfaceLab("wire", "generic:unplug=20000"));
  const std::size_t n = 8192;
  std::vector<std::int16_t> signal(n, 1000), capture(2 * n);
  int delay = 0;
  try {
    PlayAndCapture(n, 4, 0, signal.data(), capture.data(), delay);
    ADD_FAILURE() << "the cycle finished on a device that went away";
  } catch (const AudioError& e) {
    EXPECT_STREQ(e.what(), kDeviceGoneText);
  }
  // Every later transfer says the same at once; the device list no longer has it.
  EXPECT_THROW(CaptureBlock(480, true, capture.data()), AudioError);
  EXPECT_TRUE(ActiveBackend().streams->CaptureDeviceNames().empty());
}

// CH A and CH B come from the capture channels the map names. Input 1 hears the device
// under test (a low-pass at 100 Hz, which passes little of 3 kHz), input 2 the output.
TEST_F(GenericLabTest, ChannelMapPicksTheInputs) {
  const std::size_t n = 4096;
  std::vector<std::int16_t> signal(n);
  for (std::size_t i = 0; i < n; ++i)
    signal[i] = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 256 * i / n));
  enum class AtoB { Below, Same, Above };
  struct Case {
    ChannelMap map;
    AtoB expected;
  };
  for (const Case& c :
       {Case{{1, 2, 0}, AtoB::Below}, Case{{2, 2, 0}, AtoB::Same}, Case{{2, 1, 0}, AtoB::Above}}) {
    HardwareOptions o = test::InterfaceLab("lowpass1:fc=100");
    o.channels = c.map;
    HardwareSession hw(o);
    int delay = 0;
    std::vector<std::int16_t> a(2 * n), b(2 * n);
    const int peak_a = PlayAndCapture(n, 2, 0, signal.data(), a.data(), delay);
    const int peak_b = PlayAndCapture(n, 2, 1, signal.data(), b.data(), delay);
    const std::string which = std::to_string(c.map.capture_a) + std::to_string(c.map.capture_b);
    switch (c.expected) {
      case AtoB::Below:
        EXPECT_LT(peak_a * 10, peak_b) << which;
        break;
      case AtoB::Same:
        EXPECT_EQ(peak_a, peak_b) << which;
        break;
      case AtoB::Above:
        EXPECT_GT(peak_a, peak_b * 10) << which;
        break;
    }
  }
  // A map beyond the interface's inputs does not open.
  HardwareOptions o = test::InterfaceLab();
  o.channels = {3, 2, 0};
  HardwareSession hw(o);
  EXPECT_FALSE(ActiveBackend().streams->OpenInput(48000, 2));
}

}  // namespace
}  // namespace vorn
