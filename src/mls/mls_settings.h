#pragma once
// The MLS settings record: what a measurement is taken with and what files store. 184
// bytes, little-endian, fields at fixed offsets. The gaps between fields are kept as they
// were found so a record read and written again is byte-identical.

#include <array>
#include <cstdint>
#include <filesystem>

#include "core/sample_rates.h"
#include "files/record_layout.h"
#include "impulse/phase_mode.h"

namespace vorn {

inline constexpr std::size_t kMlsSettingsSize = 184;

// Values of the unit field (the same codes as a curve's UnitCode).
enum MlsUnit : std::uint8_t {
  kMlsVrms = 0,
  kMlsDbv = 1,
  kMlsDbu = 2,
  kMlsDbspl = 3,
  kMlsDbrel = 4,
  kMlsOhm = 5
};
enum MlsWindow : std::uint8_t {
  kWinRectangular = 0,
  kWinHalfHanning = 1,
  kWinHanning = 2,
  kWinHalfBlackman = 3,
  kWinBlackman = 4
};

struct TMlsSettings {
  float MagTop = 10.0f;
  float MagBottom = -40.0f;
  float StartFreq = kDefaultStartFreq;
  float StopFreq = kDefaultStopFreq;
  std::uint8_t Smoothing = 0;  // 0 none, 1/12, 1/6, 1/3, 1/2 octave
  std::uint8_t PhaseMode = kPhaseNormal;
  std::int32_t Averages = 1;
  std::uint8_t AvgMode = 0;  // 0 "Continuos", 1 "Manual"
  std::uint8_t Window = kWinRectangular;
  std::int32_t WindowStart = 0;
  std::int32_t WindowStop = 16383;
  std::int32_t Size = 16384;
  std::uint16_t Rate = 48000;
  std::uint8_t Channel = 0;  // 0 "CH A", 1 "CH B", 2 "CH BAL"
  std::uint8_t Unit = kMlsDbv;
  double Date = 0.0;               // days since 30 December 1899
  std::uint8_t ImpedanceMode = 0;  // 0 "Internal", 1 "QC Box I Sense"
  std::uint8_t Wrapped = 1;
  float TimeTop = 1.0f;
  float TimeBottom = -1.0f;
  std::uint8_t Stimulus = 0;  // 0 "Mls", 1 "Impulse"
  float RelRef = 0.0f;
  float PhaseTop = 180.0f;
  float PhaseBottom = -180.0f;
  float GdTop = 10.0f;
  float GdBottom = -10.0f;
  float FreqXStart = kDefaultStartFreq;  // displayed frequency range
  float FreqXStop = kDefaultStopFreq;
  float TimeXStart = 0.0f;  // displayed time range, ms
  float TimeXStop = 341.33334f;
  std::int32_t ProcessCount = 0;
  std::uint8_t ProcessedRelative = 0;
  // Bytes of the gaps between fields, as read (zero in a fresh record).
  std::array<std::uint8_t, kMlsSettingsSize> Gaps{};

  friend bool operator==(const TMlsSettings&, const TMlsSettings&) = default;
};

// Where each field lies; the bytes between them are kept in `gaps`.
// clang-format off
inline constexpr auto kMlsSettingsLayout = RecordLayoutKeepingGaps<TMlsSettings, kMlsSettingsSize>(
    &TMlsSettings::Gaps,
    Row(0, &TMlsSettings::MagTop),
    Row(4, &TMlsSettings::MagBottom),
    Row(8, &TMlsSettings::StartFreq),
    Row(12, &TMlsSettings::StopFreq),
    Row(16, &TMlsSettings::Smoothing),
    Row(17, &TMlsSettings::PhaseMode),
    Row(20, &TMlsSettings::Averages),
    Row(24, &TMlsSettings::AvgMode),
    Row(25, &TMlsSettings::Window),
    Row(28, &TMlsSettings::WindowStart),
    Row(32, &TMlsSettings::WindowStop),
    Row(36, &TMlsSettings::Size),
    Row(40, &TMlsSettings::Rate),
    Row(42, &TMlsSettings::Channel),
    Row(43, &TMlsSettings::Unit),
    Row(48, &TMlsSettings::Date),
    Row(56, &TMlsSettings::ImpedanceMode),
    Row(57, &TMlsSettings::Wrapped),
    Row(60, &TMlsSettings::TimeTop),
    Row(64, &TMlsSettings::TimeBottom),
    Row(68, &TMlsSettings::Stimulus),
    Row(72, &TMlsSettings::RelRef),
    Row(76, &TMlsSettings::PhaseTop),
    Row(80, &TMlsSettings::PhaseBottom),
    Row(84, &TMlsSettings::GdTop),
    Row(88, &TMlsSettings::GdBottom),
    Row(92, &TMlsSettings::FreqXStart),
    Row(96, &TMlsSettings::FreqXStop),
    Row(100, &TMlsSettings::TimeXStart),
    Row(104, &TMlsSettings::TimeXStop),
    Row(108, &TMlsSettings::ProcessCount),
    Row(113, &TMlsSettings::ProcessedRelative));
// clang-format on

// The built-in defaults.
inline TMlsSettings DefaultMlsSettings() {
  return TMlsSettings{};
}

void WriteMlsSettings(RecordWriter& out, const TMlsSettings& s);
// Reads 184 bytes; throws FileError when fewer remain.
TMlsSettings ReadMlsSettings(RecordReader& in);

// b = 48000 / fs: 1, 2, 4 or 6.
int HoldFactor(std::uint16_t fs);

// True when size and rate are ones the engine measures with.
bool MlsSettingsUsable(const TMlsSettings& s);
// A log-frequency span that is not 0 < f1 < f2 (NaN included) gets the rate's defaults,
// fs / 2400 and 0.4654 fs; true when something was changed.
bool RepairFrequencySpan(TMlsSettings& s);

// A new rate as the settings dialog applies it: fs, the log span fs / 2400 ... 0.4654 fs,
// the displayed frequency range and the time range 0 ... N / fs.
void SetMlsRate(TMlsSettings& s, std::uint16_t fs);
// A new size: N, the time range, and the window over the whole impulse when N changes.
void SetMlsSize(TMlsSettings& s, std::int32_t n);

// The setup file "mlspci.stp" in the data root.
std::filesystem::path MlsSetupPath();

// The edited and running copies the program keeps.
struct MlsSettingsCopies {
  TMlsSettings edited;
  TMlsSettings running;
};
// Defaults, replaced by the setup file's record when its header carries the program's own
// version and its size and rate are usable; any problem with the file leaves the defaults
// silently.
MlsSettingsCopies LoadMlsSetup();
// Writes the program's header and the edited record (atomically). Throws FileError.
void SaveMlsSetup(const TMlsSettings& edited);

}  // namespace vorn
