#pragma once
// The waterfall settings record: what a waterfall is computed with, what the dialog edits,
// what the setup file "wtfpci.stp" and every .wtf file store. 1352 bytes, little-endian,
// fields at fixed offsets, every other byte zero.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/sample_rates.h"
#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kWtfSettingsSize = 1352;
// The curve set holds at most this many spectra (M + 1 curves, M at most 60).
inline constexpr int kWtfMaxSpectra = 60;
inline constexpr int kWtfMaxCurves = kWtfMaxSpectra + 1;
// The spans of the level axis, dB.
inline constexpr int kWtfSpanMin = 20;
inline constexpr int kWtfSpanMax = 80;

enum WtfMode : std::uint8_t { kWtfCsd = 0, kWtfEtf = 1, kWtfFile = 2 };

struct TWtfSettings {
  std::int32_t ZSpan = 40;              // display span, dB: 20, 40 or 80
  float StartFreq = kDefaultStartFreq;  // f_lo, Hz
  float StopFreq = kDefaultStopFreq;    // f_hi, Hz
  std::int32_t Spectra = 30;            // M: curves 0..M are produced
  std::uint16_t Rate = 48000;           // sampling rate of the source
  std::uint8_t Mode = kWtfCsd;          // "CSD", "ETF", "File"
  std::string SetRoot;                  // file set: folder and leading name part
  std::string SetExt;                   // file set: extension with its dot
  std::string SetMiddle = "ms";         // file set: middle name part, the depth unit
  float ZStart = 1.0f;                  // first value of the set
  float ZStep = 1.0f;                   // shift per spectrum, ms (or value step of a set)
  float ZStop = 1.0f;                   // last value of the set
  std::string ZRef;                     // reference value of the set, text; empty: none
  float Rise = 0.576f;                  // window rise time setting
  bool Reference = false;               // normalise to the first spectrum
  float ZTop = 0.0f;                    // dB of the display's top plane
  double Date = 0.0;                    // days since 30 December 1899

  friend bool operator==(const TWtfSettings&, const TWtfSettings&) = default;
};

// clang-format off
inline constexpr auto kWtfSettingsLayout = RecordLayout<TWtfSettings, kWtfSettingsSize>(
    Row(0, &TWtfSettings::ZSpan),
    Row(4, &TWtfSettings::StartFreq),
    Row(8, &TWtfSettings::StopFreq),
    Row(12, &TWtfSettings::Spectra),
    Row(16, &TWtfSettings::Rate),
    Row(18, &TWtfSettings::Mode),
    Text<255>(19, &TWtfSettings::SetRoot),
    Text<4>(275, &TWtfSettings::SetExt),
    Text<10>(280, &TWtfSettings::SetMiddle),
    Row(292, &TWtfSettings::ZStart),
    Row(296, &TWtfSettings::ZStep),
    Row(300, &TWtfSettings::ZStop),
    Text<10>(304, &TWtfSettings::ZRef),
    Row(316, &TWtfSettings::Rise),
    Row(320, &TWtfSettings::Reference),
    Row(324, &TWtfSettings::ZTop),
    Row(328, &TWtfSettings::Date));
// clang-format on

// The built-in defaults.
inline TWtfSettings DefaultWtfSettings() {
  return TWtfSettings{};
}

void WriteWtfSettings(RecordWriter& out, const TWtfSettings& s);
// Reads 1352 bytes; throws FileError when fewer remain.
TWtfSettings ReadWtfSettings(RecordReader& in);

// The mode's name as the dialog lists it: "CSD", "ETF", "File".
const char* WtfModeName(std::uint8_t mode);

// True when the record can be drawn and computed with: M 1..60, a known mode, a span of
// 20, 40 or 80 dB, a frequency range 0 < f_lo < f_hi and finite numbers everywhere.
bool WtfSettingsUsable(const TWtfSettings& s);

// The setup file "wtfpci.stp" in the data root.
std::filesystem::path WtfSetupPath();

// The working and edited copies the program keeps.
struct WtfSettingsCopies {
  TWtfSettings working;
  TWtfSettings edited;
};
// Defaults, replaced by the setup file's record when the file carries the program's own
// version number, is exactly header + record long and its record is usable; any problem
// leaves the defaults silently.
WtfSettingsCopies LoadWtfSetup();
// Writes the program's header and the edited record (atomically). Throws FileError.
void SaveWtfSetup(const TWtfSettings& edited);

}  // namespace vorn
