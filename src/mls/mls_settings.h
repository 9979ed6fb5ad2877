#pragma once
// The MLS settings record: what a measurement is taken with and what files store. 184
// bytes, little-endian, fields at fixed offsets. The gaps between fields are kept as they
// were found so a record read and written again is byte-identical.

#include <array>
#include <cstdint>
#include <filesystem>

#include "files/record_io.h"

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
  float mag_top = 10.0f;                   // 0
  float mag_bottom = -40.0f;               // 4
  float f_start = 20.0f;                   // 8
  float f_stop = 22339.2f;                 // 12
  std::uint8_t smoothing = 0;              // 16: 0 none, 1/12, 1/6, 1/3, 1/2 octave
  std::uint8_t phase_mode = kPhaseNormal;  // 17
  std::int32_t averages = 1;               // 20
  std::uint8_t averaging_mode = 0;         // 24: 0 "Continuos", 1 "Manual"
  std::uint8_t window = kWinRectangular;   // 25
  std::int32_t window_start = 0;           // 28
  std::int32_t window_stop = 16383;        // 32
  std::int32_t size = 16384;               // 36
  std::uint16_t fs = 48000;                // 40
  std::uint8_t channel = 0;                // 42: 0 "CH A", 1 "CH B", 2 "CH BAL"
  std::uint8_t unit = kMlsDbv;             // 43
  double date = 0.0;                       // 48: days since 30 December 1899
  std::uint8_t impedance_mode = 0;         // 56: 0 "Internal", 1 "QC Box I Sense"
  std::uint8_t wrapped = 1;                // 57
  float time_top = 1.0f;                   // 60
  float time_bottom = -1.0f;               // 64
  std::uint8_t stimulus = 0;               // 68: 0 "Mls", 1 "Impulse"
  float dbrel_ref = 0.0f;                  // 72
  float phase_top = 180.0f;                // 76
  float phase_bottom = -180.0f;            // 80
  float gd_top = 10.0f;                    // 84
  float gd_bottom = -10.0f;                // 88
  float range_f_start = 20.0f;             // 92: displayed frequency range
  float range_f_stop = 22339.2f;           // 96
  float range_t_start = 0.0f;              // 100: displayed time range, ms
  float range_t_stop = 341.33334f;         // 104
  std::int32_t process_count = 0;          // 108
  std::uint8_t processed_relative = 0;     // 113
  // Bytes of the gaps between fields, as read (zero in a fresh record).
  std::array<std::uint8_t, kMlsSettingsSize> gaps{};

  friend bool operator==(const TMlsSettings&, const TMlsSettings&) = default;
};

// The built-in defaults.
inline TMlsSettings DefaultMlsSettings() {
  return TMlsSettings{};
}

void WriteMlsSettings(RecordWriter& out, const TMlsSettings& s);
// Reads 184 bytes; throws FileError when fewer remain.
TMlsSettings ReadMlsSettings(RecordReader& in);

// b = 48000 / fs: 1, 2, 4 or 6.
int HoldFactor(std::uint16_t fs);
// True for the four MLS sampling rates.
bool IsMlsRate(long fs);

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
