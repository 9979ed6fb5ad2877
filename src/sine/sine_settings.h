#pragma once
// The sinusoidal settings record: one fixed 184-byte block stored as-is in the setup file
// and in every .sin/.sini file, its codes, the list texts and the information text of the
// status bar. No Qt, no hardware.

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kSinSettingsSize = 184;

// Unit codes (offset 19); the same numbers as the curve records' unit codes.
enum : std::uint8_t {
  kSinVrms = 0,
  kSinDbv = 1,
  kSinDbu = 2,
  kSinDbspl = 3,
  kSinDbrel = 4,
  kSinOhm = 5,
};
// Input channels (offset 18).
enum : std::uint8_t { kSinChA = 0, kSinChB = 1, kSinChBal = 2 };
// Resolutions (offset 16): 1/3, 1/6, 1/12, 1/24, 1/48 octave.
inline constexpr int kSinResolutions = 5;
// Smoothing (offset 17): none, 1/12, 1/6, 1/3, 1/2 octave.
inline constexpr int kSinSmoothings = 5;

// The sweep's frequency limits.
inline constexpr float kSinLowestFreq = 10.0f;
inline constexpr float kSinHighestFreq = 22388.0f;
// The longest gate delay, ms.
inline constexpr float kSinMaxDelayMs = 320.0f;

struct TSinSettings {
  float MagTop = 10.0f;  // magnitude graph vertical range
  float MagBottom = -40.0f;
  float FreqMax = kSinHighestFreq;  // "Freq Max [Hz]"
  float FreqMin = kSinLowestFreq;   // "Freq Min [Hz]"
  std::uint8_t Resolution = 1;
  std::uint8_t Smoothing = 0;
  std::uint8_t Channel = kSinChA;
  std::uint8_t Unit = kSinDbv;
  std::uint8_t Stepped = 1;        // 1 stepped, 0 one continuous playback
  std::uint8_t Hann = 0;           // Hann weighting of each analysed step
  double Date = 0.0;               // days since 1899-12-30
  std::uint8_t ImpedanceMode = 0;  // 0 "Internal", 1 "QC Box I Sense"
  std::uint8_t Gated = 0;
  float Delay = 0.0f;  // ms, 0 ... 320
  std::uint8_t AutoDelay = 0;
  float AutoDelayFreq = 10000.0f;  // Hz
  float DistRise = 30.0f;          // dB the harmonic curves are drawn higher
  float RelRef = 0.0f;             // dBRel reference, dBV
  float PhaseTop = 180.0f;
  float PhaseBottom = -180.0f;
  float XStart = kSinLowestFreq;  // graph horizontal range, Hz
  float XStop = kSinHighestFreq;
  std::uint8_t Processed = 0;  // post-processing was applied to the stored results
  std::uint8_t Relative = 0;   // the processed results are relative (dB)

  friend bool operator==(const TSinSettings&, const TSinSettings&) = default;
};

// clang-format off
inline constexpr auto kSinSettingsLayout = RecordLayout<TSinSettings, kSinSettingsSize>(
    Row(0, &TSinSettings::MagTop),
    Row(4, &TSinSettings::MagBottom),
    Row(8, &TSinSettings::FreqMax),
    Row(12, &TSinSettings::FreqMin),
    Row(16, &TSinSettings::Resolution),
    Row(17, &TSinSettings::Smoothing),
    Row(18, &TSinSettings::Channel),
    Row(19, &TSinSettings::Unit),
    Row(20, &TSinSettings::Stepped),
    Row(21, &TSinSettings::Hann),
    Row(24, &TSinSettings::Date),
    Row(32, &TSinSettings::ImpedanceMode),
    Row(33, &TSinSettings::Gated),
    Row(36, &TSinSettings::Delay),
    Row(40, &TSinSettings::AutoDelay),
    Row(44, &TSinSettings::AutoDelayFreq),
    Row(48, &TSinSettings::DistRise),
    Row(52, &TSinSettings::RelRef),
    Row(56, &TSinSettings::PhaseTop),
    Row(60, &TSinSettings::PhaseBottom),
    Row(64, &TSinSettings::XStart),
    Row(68, &TSinSettings::XStop),
    Row(76, &TSinSettings::Processed),
    Row(77, &TSinSettings::Relative));
// clang-format on

// Appends the 184 bytes of the record.
void WriteSinSettings(RecordWriter& w, const TSinSettings& s);
// Reads 184 bytes at the reader's position; FileError when they are missing. Codes outside
// their lists and numbers that are not finite (a damaged file) are brought back to the
// defaults, so nothing downstream indexes outside a table.
TSinSettings ReadSinSettings(RecordReader& r);
void SanitiseSinSettings(TSinSettings& s);

// The delay in samples at 48 kHz: round(ms x 48), ties to even.
int SinDelaySamples(float delay_ms);

// The list texts, by record code.
const char* SinChannelText(std::uint8_t channel);        // "CH A", "CH B", "CH BAL"
const char* SinUnitText(std::uint8_t unit);              // "VRMS", "dBV" ... "Ohm"
const char* SinSmoothingText(std::uint8_t smoothing);    // "Unsmoothed", "1/12 Octave" ...
const char* SinResolutionText(std::uint8_t resolution);  // "1/3 Octave" ... "1/48 Octave"

// The information text of the second status panel.
std::string SinInfoText(const TSinSettings& s);

}  // namespace vorn
