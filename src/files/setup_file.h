#pragma once
// The general setup file "vornpci.stp" in the data root: the board's input range and output
// level, the generator's fine amplitude, the box output state, the general settings and the
// colour-scheme table, kept between runs. Exactly 1640 bytes, with no file header:
//
//   0   int32    input range index (-4 ... 4, steps of 10 dB)
//   4   float32  output level, dBu
//   8   float32  SignalScale, the generator's fine amplitude factor
//   12  uint32   box output state (non-zero: the box reported its output active)
//   16  896      general settings, GeneralSettings below
//   912 728      colour sets, 7 x 26 uint32 colours
//
// A file of any other size is ignored and the defaults apply.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "files/colour_sets.h"
#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kSetupFileSize = 1640;
inline constexpr std::size_t kGeneralSettingsOffset = 16;
inline constexpr std::size_t kGeneralSettingsSize = 896;
inline constexpr std::size_t kColourSetsOffset = 912;
// The fine amplitude in force after loading; the main window re-applies the output level
// at start-up, which recomputes it.
inline constexpr float kStartSignalScale = 0.775f;

// The 896-byte block at offset 16. Offsets below are from the start of the block.
struct GeneralSettings {
  std::string DataFolder;            // 0: last data folder, up to 255 characters
  std::string CompanyName;           // 256: printed on graphs, up to 255 characters
  std::string SerialPort = "COM1";   // 512: "COM1" ... "COM4"
  std::int32_t ActiveScheme = 0;     // 528: 0 ... 5
  std::int32_t ScreenLineWidth = 1;  // 532: 1 ... 3
  std::int32_t PrintLineWidth = 1;   // 536: 1 ... 3
  std::int32_t WindowState = 0;      // 540: 0 normal, 1 minimized, 2 maximized
  std::int32_t WindowTop = 0;        // 544: geometry when not maximized; a width or
  std::int32_t WindowLeft = 0;       // 548: height of 0 lets the window system choose
  std::int32_t WindowWidth = 0;      // 552
  std::int32_t WindowHeight = 0;     // 556
  bool PromptOnPlay = false;         // 560
  // 561: measure title, date and time, file name, company name, settings text, notes text.
  std::array<bool, 6> PrintSwitches{true, true, true, true, true, true};
  // 568: device paths for COM1 ... COM4, up to 47 characters each; empty: /dev/ttyS0 ...
  std::array<std::string, 4> SerialDevices;
  std::string Backend;      // 760: "none", "sim", "linux"; empty: chosen at start
  std::string AudioDevice;  // 776: the ALSA device standing in for the board, up to 63
  bool MicPower = false;    // 840: microphone (phantom) supply, applied at start-up
  // 841 ... 843: a generic audio interface's channels, kept with its device: the capture
  // channels (1-based; 0 = the default, 1 for CH A and 2 for CH B) and the playback
  // channels that carry the signal (bit i = channel i + 1; 0 = every channel).
  std::uint8_t CaptureChannelA = 0;
  std::uint8_t CaptureChannelB = 0;
  std::uint8_t PlaybackChannels = 0;
  // 844: the round trip of the calibrated interface that its stream positions do not show
  // (converters, transport), frames at 48000; used by play-and-capture.
  std::int32_t ConverterLatency = 0;
  // 848: the device whose level calibration cal/levpci.cal holds when that is a generic
  // interface, up to 31 characters; empty: the board's (or none).
  std::string CalibratedDevice;
  // 880: the External Hardware window's accessories, stored as they are; 0 (a file from
  // before they were kept) stands for their defaults.
  float SenseResistor = 0.0f;      // 880: ohms
  float TurntableRpm = 0.0f;       // 884
  float TurntableStep = 0.0f;      // 888: degrees
  std::uint8_t LptPort = 0;        // 892: 0 "OFF", 1 LPT1, 2 LPT2
  std::uint8_t BoxModel = 0;       // 893: see hardware/switch_box.h
  bool LinkToMeasurement = false;  // 894: the turntable steps between measurements
  // 895: not used by this version; kept as read so that a newer file survives a save.
  std::array<std::uint8_t, 1> Reserved{};
};

// clang-format off
inline constexpr auto kGeneralSettingsLayout = RecordLayout<GeneralSettings, kGeneralSettingsSize>(
    Text<255>(0, &GeneralSettings::DataFolder),
    Text<255>(256, &GeneralSettings::CompanyName),
    Text<15>(512, &GeneralSettings::SerialPort),
    Row(528, &GeneralSettings::ActiveScheme),
    Row(532, &GeneralSettings::ScreenLineWidth),
    Row(536, &GeneralSettings::PrintLineWidth),
    Row(540, &GeneralSettings::WindowState),
    Row(544, &GeneralSettings::WindowTop),
    Row(548, &GeneralSettings::WindowLeft),
    Row(552, &GeneralSettings::WindowWidth),
    Row(556, &GeneralSettings::WindowHeight),
    Row(560, &GeneralSettings::PromptOnPlay),
    Row(561, &GeneralSettings::PrintSwitches),
    Row<record_coding::ArrayOf<record_coding::ShortText<47>, 4>>(
        568, &GeneralSettings::SerialDevices),
    Text<15>(760, &GeneralSettings::Backend),
    Text<63>(776, &GeneralSettings::AudioDevice),
    Row(840, &GeneralSettings::MicPower),
    Row(841, &GeneralSettings::CaptureChannelA),
    Row(842, &GeneralSettings::CaptureChannelB),
    Row(843, &GeneralSettings::PlaybackChannels),
    Row(844, &GeneralSettings::ConverterLatency),
    Text<31>(848, &GeneralSettings::CalibratedDevice),
    Row(880, &GeneralSettings::SenseResistor),
    Row(884, &GeneralSettings::TurntableRpm),
    Row(888, &GeneralSettings::TurntableStep),
    Row(892, &GeneralSettings::LptPort),
    Row(893, &GeneralSettings::BoxModel),
    Row(894, &GeneralSettings::LinkToMeasurement),
    Row(895, &GeneralSettings::Reserved));
// clang-format on

struct SetupRecord {
  std::int32_t InputRange = 0;
  float OutputLevel = 0.0f;
  float SignalScale = kStartSignalScale;
  bool BoxOutputActive = false;
  GeneralSettings General;
  ColourSets ColourTable = InitialColourSets();
};

// clang-format off
inline constexpr auto kSetupLayout = RecordLayout<SetupRecord, kSetupFileSize>(
    Row(0, &SetupRecord::InputRange),
    Row(4, &SetupRecord::OutputLevel),
    Row(8, &SetupRecord::SignalScale),
    Row<record_coding::Flag<std::uint32_t>>(12, &SetupRecord::BoxOutputActive),
    Row<record_coding::Nested<kGeneralSettingsLayout>>(kGeneralSettingsOffset,
                                                       &SetupRecord::General),
    Row(kColourSetsOffset, &SetupRecord::ColourTable));
// clang-format on

// The 1640 bytes of the file.
std::vector<std::uint8_t> EncodeSetup(const SetupRecord& setup);
// Reads a 1640-byte image (FileError for any other size). Values outside their ranges (a
// damaged file) are replaced by their defaults so that nothing downstream indexes out of
// bounds; SignalScale is read as stored.
SetupRecord DecodeSetup(std::span<const std::uint8_t> bytes);

// Loads `file` into `setup` and returns true when it was used (it opened and is exactly
// 1640 bytes). In any case SignalScale becomes 0.775. When the file is not used, the
// colour sets take their initial values and the data folder becomes <data root>/data; the
// other fields keep what they hold. No message is shown.
bool LoadSetup(SetupRecord& setup, const std::filesystem::path& file);
// Writes the file atomically; throws FileError (the previous file stays intact).
void SaveSetup(const SetupRecord& setup, const std::filesystem::path& file);

// The process-wide setup and its file <data root>/vornpci.stp.
SetupRecord& GeneralSetup();
// The same record under its short name. Inside a GoogleTest body the name Setup is hidden
// by testing::Test::Setup, so tests use GeneralSetup().
inline SetupRecord& Setup() {
  return GeneralSetup();
}
std::filesystem::path SetupPath();
bool LoadSetup();
void SaveSetup();

}  // namespace vorn
