#pragma once
// The MLS settings record: what a measurement is taken with and what files store. 184
// bytes, little-endian, fields at fixed offsets. The gaps between fields are kept as they
// were found so a record read and written again is byte-identical.

#include <array>
#include <cstdint>
#include <filesystem>

#include "core/sample_rates.h"
#include "files/record_layout.h"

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
enum MlsPhaseMode : std::uint8_t { kPhaseNormal = 0, kPhaseMinimum = 1, kPhaseExcess = 2 };

struct TMlsSettings {
  float mag_top = 10.0f;
  float mag_bottom = -40.0f;
  float f_start = kDefaultStartFreq;
  float f_stop = kDefaultStopFreq;
  std::uint8_t smoothing = 0;  // 0 none, 1/12, 1/6, 1/3, 1/2 octave
  std::uint8_t phase_mode = kPhaseNormal;
  std::int32_t averages = 1;
  std::uint8_t averaging_mode = 0;  // 0 "Continuos", 1 "Manual"
  std::uint8_t window = kWinRectangular;
  std::int32_t window_start = 0;
  std::int32_t window_stop = 16383;
  std::int32_t size = 16384;
  std::uint16_t fs = 48000;
  std::uint8_t channel = 0;  // 0 "CH A", 1 "CH B", 2 "CH BAL"
  std::uint8_t unit = kMlsDbv;
  double date = 0.0;                // days since 30 December 1899
  std::uint8_t impedance_mode = 0;  // 0 "Internal", 1 "QC Box I Sense"
  std::uint8_t wrapped = 1;
  float time_top = 1.0f;
  float time_bottom = -1.0f;
  std::uint8_t stimulus = 0;  // 0 "Mls", 1 "Impulse"
  float dbrel_ref = 0.0f;
  float phase_top = 180.0f;
  float phase_bottom = -180.0f;
  float gd_top = 10.0f;
  float gd_bottom = -10.0f;
  float range_f_start = kDefaultStartFreq;  // displayed frequency range
  float range_f_stop = kDefaultStopFreq;
  float range_t_start = 0.0f;  // displayed time range, ms
  float range_t_stop = 341.33334f;
  std::int32_t process_count = 0;
  std::uint8_t processed_relative = 0;
  // Bytes of the gaps between fields, as read (zero in a fresh record).
  std::array<std::uint8_t, kMlsSettingsSize> gaps{};

  friend bool operator==(const TMlsSettings&, const TMlsSettings&) = default;
};

// Where each field lies; the bytes between them are kept in `gaps`.
// clang-format off
inline constexpr auto kMlsSettingsLayout = RecordLayoutKeepingGaps<TMlsSettings, kMlsSettingsSize>(
    &TMlsSettings::gaps,
    Row(0, &TMlsSettings::mag_top),
    Row(4, &TMlsSettings::mag_bottom),
    Row(8, &TMlsSettings::f_start),
    Row(12, &TMlsSettings::f_stop),
    Row(16, &TMlsSettings::smoothing),
    Row(17, &TMlsSettings::phase_mode),
    Row(20, &TMlsSettings::averages),
    Row(24, &TMlsSettings::averaging_mode),
    Row(25, &TMlsSettings::window),
    Row(28, &TMlsSettings::window_start),
    Row(32, &TMlsSettings::window_stop),
    Row(36, &TMlsSettings::size),
    Row(40, &TMlsSettings::fs),
    Row(42, &TMlsSettings::channel),
    Row(43, &TMlsSettings::unit),
    Row(48, &TMlsSettings::date),
    Row(56, &TMlsSettings::impedance_mode),
    Row(57, &TMlsSettings::wrapped),
    Row(60, &TMlsSettings::time_top),
    Row(64, &TMlsSettings::time_bottom),
    Row(68, &TMlsSettings::stimulus),
    Row(72, &TMlsSettings::dbrel_ref),
    Row(76, &TMlsSettings::phase_top),
    Row(80, &TMlsSettings::phase_bottom),
    Row(84, &TMlsSettings::gd_top),
    Row(88, &TMlsSettings::gd_bottom),
    Row(92, &TMlsSettings::range_f_start),
    Row(96, &TMlsSettings::range_f_stop),
    Row(100, &TMlsSettings::range_t_start),
    Row(104, &TMlsSettings::range_t_stop),
    Row(108, &TMlsSettings::process_count),
    Row(113, &TMlsSettings::processed_relative));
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
