#pragma once
// The analyser's settings record: one fixed 256-byte block that is stored as-is in the
// setup file and in every .fft file, plus the rules that keep its frequency ranges, units
// and hold kind consistent. No Qt, no hardware: the window, the CLI and the files share it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/sample_rates.h"
#include "files/record_layout.h"
#include "graph/model/curve_record.h"
#include "graph/model/scaling.h"

namespace vorn {

inline constexpr std::size_t kFftSettingsSize = 256;
// A file of version 600 ... 605 carries only the record's first 72 bytes (up to the date).
inline constexpr std::size_t kFftSettingsOldSize = 72;

// Frequency axis codes (offset 24).
enum : std::uint8_t { kFftAxisLog = 0, kFftAxisThird = 1, kFftAxisSixth = 2, kFftAxisLinear = 3 };
// Window codes (offset 25), in the order of the window list.
enum : std::uint8_t {
  kFftRectangular = 0,
  kFftHanning = 1,
  kFftHamming = 2,
  kFftBlackman = 3,
  kFftBartlett = 4,
  kFftFlatTop = 5,
};
// Averaging modes (offset 26).
enum : std::uint8_t { kFftAvgLin = 0, kFftAvgExp = 1 };
// Unit codes (offset 36); the same numbers as the curve records' unit codes.
enum : std::uint8_t { kFftDbv = 1, kFftDbu = 2, kFftDbspl = 3, kFftDbrel = 4 };
// Channel codes (offset 37).
enum : std::uint8_t { kFftChA = 0, kFftChB = 1, kFftChAminusB = 2, kFftChAB = 5 };

struct TFFTSettings {
  float Graph1Top = 0.0f;
  float Graph1Bottom = -100.0f;
  float StartFreq = kDefaultStartFreq;  // analysis range, Hz
  float StopFreq = kDefaultStopFreq;
  std::uint32_t Size = 4096;  // FFT size N
  std::uint16_t Rate = 48000;
  std::uint8_t IntTrigger = 0;
  std::uint8_t FreeRun = 1;
  std::uint8_t Axis = kFftAxisLog;
  std::uint8_t Window = kFftRectangular;
  std::uint8_t AvgMode = kFftAvgExp;
  std::int32_t TargetAverages = 1;
  std::int32_t AverageCount = 1;
  std::uint8_t Unit = kFftDbv;
  std::uint8_t Channel = kFftChA;
  std::uint8_t MaxHold = 0;
  std::uint8_t MinHold = 0;
  std::uint8_t TimeData = 0;
  std::uint8_t Overload = 0;
  std::int32_t TriggerDelay = 0;  // samples
  float MicSensA = 0.0f;          // mV/Pa
  float MicSensB = 0.0f;
  double Date = 0.0;    // days since 1899-12-30
  float RelRef = 0.0f;  // dBRel reference, dBV
  float Graph1XStart = kDefaultStartFreq;
  float Graph1XStop = kDefaultStopFreq;
  float Graph2Top = 0.0f;
  float Graph2Bottom = -100.0f;
  float Graph2XStart = kDefaultStartFreq;
  float Graph2XStop = kDefaultStopFreq;

  friend bool operator==(const TFFTSettings&, const TFFTSettings&) = default;
};

// Where each field lies; every other byte is written as zero.
// clang-format off
inline constexpr auto kFftSettingsLayout = RecordLayout<TFFTSettings, kFftSettingsSize>(
    Row(0, &TFFTSettings::Graph1Top),
    Row(4, &TFFTSettings::Graph1Bottom),
    Row(8, &TFFTSettings::StartFreq),
    Row(12, &TFFTSettings::StopFreq),
    Row(16, &TFFTSettings::Size),
    Row(20, &TFFTSettings::Rate),
    Row(22, &TFFTSettings::IntTrigger),
    Row(23, &TFFTSettings::FreeRun),
    Row(24, &TFFTSettings::Axis),
    Row(25, &TFFTSettings::Window),
    Row(26, &TFFTSettings::AvgMode),
    Row(28, &TFFTSettings::TargetAverages),
    Row(32, &TFFTSettings::AverageCount),
    Row(36, &TFFTSettings::Unit),
    Row(37, &TFFTSettings::Channel),
    Row(38, &TFFTSettings::MaxHold),
    Row(39, &TFFTSettings::MinHold),
    Row(40, &TFFTSettings::TimeData),
    Row(41, &TFFTSettings::Overload),
    Row(44, &TFFTSettings::TriggerDelay),
    Row(52, &TFFTSettings::MicSensA),
    Row(56, &TFFTSettings::MicSensB),
    Row(64, &TFFTSettings::Date),
    Row(72, &TFFTSettings::RelRef),
    Row(76, &TFFTSettings::Graph1XStart),
    Row(80, &TFFTSettings::Graph1XStop),
    Row(84, &TFFTSettings::Graph2Top),
    Row(88, &TFFTSettings::Graph2Bottom),
    Row(92, &TFFTSettings::Graph2XStart),
    Row(96, &TFFTSettings::Graph2XStop));
// clang-format on

// Appends the 256 bytes of the record.
void WriteFftSettings(RecordWriter& w, const TFFTSettings& s);
// Reads `bytes` bytes of the record (256, or 72 for the oldest files) at the reader's
// position into a record cleared to zero first; throws FileError when they are missing.
TFFTSettings ReadFftSettings(RecordReader& r, std::size_t bytes = kFftSettingsSize);

// True when the record can drive the analyser: N a power of two in 256 ... 65536, one of
// the four rates, known axis, window, mode, unit and channel codes.
bool FftSettingsValid(const TFFTSettings& s);
// Brings every code into its allowed set (defaults replace unknown values), so that a
// record from a damaged file cannot index outside a table.
void SanitiseFftSettings(TFFTSettings& s);

// The frequency range rule: analysis range and both graphs' horizontal ranges from the
// sampling rate and N (linear axis 0 ... fs/48000 x 20000, others max(fs/N, fs/2400) ...
// fs x 0.4654).
void ApplyFrequencyRange(TFFTSettings& s);

// Copies what the two graphs show (both vertical ranges and both x ranges) from `from`.
void CopyGraphRanges(const TFFTSettings& from, TFFTSettings& to);

// The hold kind (true = maximum) that a loaded record implies; maximum wins when both
// holds are set, and the current kind stays when neither is.
bool HoldKindFromRecord(const TFFTSettings& s, bool current);

// The vertical range set when a unit is chosen.
VerticalRange UnitVerticalRange(std::uint8_t unit);

// The dB offset of a spectrum curve in `unit` for the curve channel's microphone
// sensitivity (mV/Pa; a sensitivity that is not positive counts as 1000 mV/Pa) and the
// dBRel reference (dBV).
float UnitOffset(std::uint8_t unit, float sens_mv_per_pa, float rel_ref);

// Texts of the lists, by record code (window names: WindowName of core/window.h).
const char* ChannelName(std::uint8_t channel);  // "A", "B", "A-B", "A & B"
// List position <-> record code for the channel and unit lists.
std::uint8_t ChannelCodeOfItem(int item);
int ChannelItemOfCode(std::uint8_t code);
std::uint8_t UnitCodeOfItem(int item);
int UnitItemOfCode(std::uint8_t code);

// The window caption: "FFT", "FFT - 1/3 OCTAVE" or "FFT - 1/6 OCTAVE".
const char* FftCaption(std::uint8_t axis);

// The information text of the status bar, e.g. "CH A   dBV   48kHz   4096   Hanning   ".
std::string FftInfoText(const TFFTSettings& s);

// The target-averages text of the averages box: false when the text is not a whole
// number; values <= 0 become 1. An empty text leaves `target` as it was and returns true.
bool ParseTargetAverages(const std::string& text, std::int32_t& target);
// The trigger delay: text in ms -> samples at `rate` (rounded, ties to even); false when
// the text is not a number or gives a negative delay or one above 65536 samples.
bool ParseTriggerDelay(const std::string& ms_text, std::uint16_t rate, std::int32_t& samples);
std::string TriggerDelayText(std::int32_t samples, std::uint16_t rate);

}  // namespace vorn
