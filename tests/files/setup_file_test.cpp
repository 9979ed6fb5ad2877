/*
 * Tests the 1640-byte setup file. It starts with the input range, output level, signal scale and
 * box output, followed by a general block at offset 16 and a colour table at 912. EncodeSetup and
 * DecodeSetup turn a record into bytes and back, and decoding repairs values that are out of
 * range. LoadSetup accepts only a file of exactly that size; otherwise it returns false and puts
 * back defaults for the colour table, the data folder and the signal scale. SaveSetup is stopped
 * by the injected write failure and then leaves the earlier file. The parameterless forms use the
 * process-wide GeneralSetup() and the path under the data root.
 */
#include "files/setup_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "files/data_root.h"
#include "files/record_io.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::At;
using test::Put;

// Sets fields across the whole record, down to the first reserved byte and one user-scheme colour,
// so the layout test finds known values at each offset it checks.
SetupRecord EditedSetup() {
  SetupRecord s;
  s.InputRange = -3;
  s.OutputLevel = -12.5f;
  s.SignalScale = 0.5f;
  s.BoxOutputActive = true;
  s.General.DataFolder = "/home/me/measurements";
  s.General.CompanyName = "Acme Audio";
  s.General.SerialPort = "COM3";
  s.General.ActiveScheme = 4;
  s.General.ScreenLineWidth = 2;
  s.General.PrintLineWidth = 3;
  s.General.WindowState = 2;
  s.General.WindowTop = -5;
  s.General.WindowLeft = 40;
  s.General.WindowWidth = 1024;
  s.General.WindowHeight = 700;
  s.General.PromptOnPlay = true;
  s.General.PrintSwitches = {true, false, true, false, false, true};
  s.General.SerialDevices = {"", "/dev/ttyUSB0", "", "/dev/pts/7"};
  s.General.Backend = "sim";
  s.General.AudioDevice = "hw:CARD=PCH,DEV=0";
  s.General.MicPower = true;
  s.General.CaptureChannelA = 3;
  s.General.CaptureChannelB = 4;
  s.General.PlaybackChannels = 0xAB;
  s.General.ConverterLatency = 1187;
  s.General.CalibratedDevice = "hw:CARD=USB";
  s.General.SenseResistor = 0.15f;
  s.General.LptPort = 2;
  s.General.LinkToMeasurement = true;
  s.General.Reserved[0] = 0xCD;
  s.ColourTable[kSchemeUser2][kSlotGrid] = 0x123456;
  return s;
}

// Compares two setups through their encoded bytes, so every field the encoder writes takes part,
// reserved bytes included.
void ExpectSame(const SetupRecord& a, const SetupRecord& b) {
  EXPECT_EQ(EncodeSetup(a), EncodeSetup(b));
}

TEST(SetupFile, LayoutOfTheFile) {
  const std::vector<std::uint8_t> b = EncodeSetup(EditedSetup());
  ASSERT_EQ(b.size(), 1640u);
  EXPECT_EQ(At<std::int32_t>(b, 0), -3);
  EXPECT_EQ(At<float>(b, 4), -12.5f);
  EXPECT_EQ(At<float>(b, 8), 0.5f);
  EXPECT_EQ(At<std::uint32_t>(b, 12), 1u);
  EXPECT_EQ(b[16], 21);  // length of the data folder
  EXPECT_EQ(std::memcmp(&b[17], "/home/me/measurements", 21), 0);
  // The colour table at 912 holds rows of 26 four-byte colours. Row 3, slot 1 is where the test
  // expects the edited user-2 grid colour.
  EXPECT_EQ(At<std::uint32_t>(b, 912 + (3 * 26 + 1) * 4), 0x123456u);
  EXPECT_EQ(b[16 + 840], 1);     // microphone power on
  EXPECT_EQ(b[16 + 841], 3);     // the interface's capture channel of CH A
  EXPECT_EQ(b[16 + 842], 4);     // and of CH B
  EXPECT_EQ(b[16 + 843], 0xAB);  // its playback channels
  EXPECT_EQ(At<std::int32_t>(b, 16 + 844), 1187);
  EXPECT_EQ(b[16 + 848], 11);  // length of the calibrated device's name
  EXPECT_EQ(std::memcmp(&b[16 + 849], "hw:CARD=USB", 11), 0);
  EXPECT_EQ(At<float>(b, 16 + 880), 0.15f);  // the External Hardware settings
  EXPECT_EQ(b[16 + 892], 2);                 // LPT2
  EXPECT_EQ(b[16 + 894], 1);                 // linked to the measurements
  EXPECT_EQ(b[16 + 895], 0xCD);              // reserved tail of the general block
}

TEST(SetupFile, RoundTripKeepsEverythingButTheFineAmplitude) {
  test::TempDataRoot root;
  const SetupRecord saved = EditedSetup();
  SaveSetup(saved, SetupPath());
  SetupRecord loaded;
  EXPECT_TRUE(LoadSetup(loaded, SetupPath()));
  // Loading sets SignalScale to 0.775 although the saved bytes hold 0.5 at offset 8, so the
  // expected record differs from the saved one in that value alone.
  EXPECT_EQ(loaded.SignalScale, 0.775f);
  SetupRecord expected = saved;
  expected.SignalScale = 0.775f;
  ExpectSame(loaded, expected);
}

TEST(SetupFile, MissingOrWrongSizedFileGivesDefaults) {
  test::TempDataRoot root;
  const std::vector<std::uint8_t> good = EncodeSetup(EditedSetup());
  // Size 0 stands for a removed file, and 1639 and 1641 miss the exact size by one byte in each
  // direction.
  for (std::size_t size : {std::size_t{0}, std::size_t{1639}, std::size_t{1641}, std::size_t{1}}) {
    std::vector<std::uint8_t> bytes = good;
    bytes.resize(size, 0);
    if (size > 0) WriteFileAtomic(SetupPath(), bytes);
    if (size == 0) std::filesystem::remove(SetupPath());

    SetupRecord s = EditedSetup();
    s.InputRange = 2;
    EXPECT_FALSE(LoadSetup(s, SetupPath())) << size;
    EXPECT_EQ(s.ColourTable, InitialColourSets()) << size;
    EXPECT_EQ(s.General.DataFolder, (InstallDir() / "data").string()) << size;
    EXPECT_EQ(s.SignalScale, 0.775f) << size;
    EXPECT_EQ(s.InputRange, 2) << "other values stay as they were";
  }
}

TEST(SetupFile, DefaultColourSetsAfterAFreshStart) {
  test::TempDataRoot root;
  SetupRecord s;
  LoadSetup(s, SetupPath());
  const ColourSets& c = s.ColourTable;
  EXPECT_EQ(RgbFromColour(c[kSchemeDefault][kSlotBackground]), 0x000080u);  // navy
  // Colours are stored with red in the low byte: navy, 0x000080 as RGB, is 0x800000 in the table,
  // and RgbFromColour turns it back.
  EXPECT_EQ(c[kSchemeDefault][kSlotBackground], 0x800000u);                 // stored with red low
  EXPECT_EQ(RgbFromColour(c[kSchemeDefault][kSlotGrid]), 0x808080u);
  EXPECT_EQ(RgbFromColour(c[kSchemeDefault][kSlotMainCurve]), 0x00FFFFu);
  EXPECT_EQ(c[kSchemeDefault][kSlotOverlay1], 0x0000FFu);  // red
  EXPECT_EQ(RgbFromColour(c[kSchemePrinting][kSlotBackground]), 0xFFFFFFu);
  EXPECT_EQ(c[kSchemePrinting][kSlotGrid], 0u);
  EXPECT_EQ(c[kSchemePrinting][kSlotText], 0u);
  EXPECT_EQ(c[kSchemePrinting][kSlotMainCurve], 0u);
  EXPECT_EQ(RgbFromColour(c[kSchemePrinting][kSlotOverlay2]), 0x0000FFu);  // blue
  EXPECT_EQ(RgbFromColour(c[kSchemePrinting][kSlotMarker]), 0x808080u);
  EXPECT_EQ(c[kSchemeFactoryPrinting], c[kSchemePrinting]);
  for (std::size_t u = kSchemeUser1; u <= kSchemeUser4; ++u) EXPECT_EQ(c[u], ColourSet{}) << u;
  // Slots from kUsedColourSlots to the end of each row stay zero in the default scheme.
  for (std::size_t slot = kUsedColourSlots; slot < kColourSlotCount; ++slot) {
    EXPECT_EQ(c[kSchemeDefault][slot], 0u);
  }
  EXPECT_STREQ(ColourSlotName(kSlotQcGoodText), "QC good text");
  EXPECT_STREQ(ColourSchemeName(kSchemeUser4), "User4");
}

TEST(SetupFile, DamagedValuesFallBackToDefaults) {
  std::vector<std::uint8_t> b = EncodeSetup(EditedSetup());
  // Each write damages one field with a value outside what the decoder keeps: a range of 100, a
  // NaN level, scheme 9 and line width 0. The serial-port text is also overwritten with LPT1.
  Put<std::int32_t>(b, 0, 100);       // input range
  Put(b, 4, std::nanf(""));           // output level
  Put<std::int32_t>(b, 16 + 528, 9);  // colour scheme
  Put<std::int32_t>(b, 16 + 532, 0);  // line width
  std::memcpy(&b[16 + 513], "LPT1", 4);
  // Decoding repairs each field on its own rather than rejecting the image, so the neighbouring
  // print line width keeps its edited 3.
  const SetupRecord s = DecodeSetup(b);
  EXPECT_EQ(s.InputRange, 0);
  EXPECT_EQ(s.OutputLevel, 0.0f);
  EXPECT_EQ(s.General.ActiveScheme, 0);
  EXPECT_EQ(s.General.ScreenLineWidth, 1);
  EXPECT_EQ(s.General.SerialPort, "COM1");
  EXPECT_EQ(s.General.PrintLineWidth, 3) << "sound fields stay";
}

TEST(SetupFile, RandomImagesDecodeIntoValidRanges) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> b(kSetupFileSize);
  // With the fixed seed of 7, each of the 200 random images must decode inside the checked bounds:
  // range -4..4, a finite level, scheme at most 5, screen width at least 1, print width at most 3,
  // and a folder no longer than 255 characters.
  for (int trial = 0; trial < 200; ++trial) {
    for (auto& x : b) x = static_cast<std::uint8_t>(byte(rng));
    const SetupRecord s = DecodeSetup(b);
    ASSERT_GE(s.InputRange, -4);
    ASSERT_LE(s.InputRange, 4);
    ASSERT_TRUE(std::isfinite(s.OutputLevel));
    ASSERT_LE(s.General.ActiveScheme, 5);
    ASSERT_GE(s.General.ScreenLineWidth, 1);
    ASSERT_LE(s.General.PrintLineWidth, 3);
    ASSERT_LE(s.General.DataFolder.size(), 255u);
  }
  // A 100-byte span is too short for the record, so decoding throws instead of repairing.
  EXPECT_THROW(DecodeSetup(std::span(b).first(100)), FileError);
}

TEST(SetupFile, FailedSaveLeavesThePreviousFileAndReports) {
  test::TempDataRoot root;
  SaveSetup(EditedSetup(), SetupPath());
  const std::vector<std::uint8_t> before = ReadFileBytes(SetupPath());
  SetupRecord other;
  other.InputRange = 4;
  // The failure is armed 800 bytes into the 1640-byte image, partway through the save.
  SetWriteFailureAfterForTesting(800);
  EXPECT_THROW(SaveSetup(other, SetupPath()), FileError);
  SetWriteFailureAfterForTesting(-1);
  EXPECT_EQ(ReadFileBytes(SetupPath()), before);
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "temporary file left behind: " << entry.path();
  }
}

TEST(SetupFile, ProcessWideSetupUsesTheDataRoot) {
  test::TempDataRoot root;
  EXPECT_EQ(SetupPath(), root.path() / "vornpci.stp");
  // GeneralSetup() returns the process-wide record by reference, so assigning to it sets what
  // SaveSetup() writes, and LoadSetup() fills it again.
  GeneralSetup() = EditedSetup();
  SaveSetup();
  GeneralSetup() = SetupRecord{};
  EXPECT_TRUE(LoadSetup());
  EXPECT_EQ(GeneralSetup().General.CompanyName, "Acme Audio");
}

}  // namespace
}  // namespace vorn
