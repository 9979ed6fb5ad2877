#pragma once
// The log-sweep settings record: what a sweep is played and analysed with, stored in the
// sweep's setup file and in its measurement files. 64 bytes, little-endian, fields at
// fixed offsets; bytes between fields are kept as read.

#include <array>
#include <cstdint>
#include <filesystem>

#include "files/record_layout.h"
#include "mls/mls_settings.h"

namespace vorn {

inline constexpr std::size_t kSweepSettingsSize = 64;

// How the capture is lined up with the played sweep.
enum SweepAlignment : std::uint8_t {
  // The round trip play-and-capture measures, with the interface's calibrated converter
  // latency added.
  kAlignLatency = 0,
  // Channel B hears the generator's output (the board's B input, or the loop cable on an
  // interface's second input): its own response to the sweep places time zero.
  kAlignReference = 1,
};

struct TSweepSettings {
  float StartFreq = 10.0f;                 // 0: f1, Hz
  float StopFreq = 22000.0f;               // 4: f2, Hz
  float Seconds = 2.0f;                    // 8: T, the sweep's duration
  float TailSeconds = 1.0f;                // 12: captured silence after the sweep (decay, latency)
  std::int32_t Averages = 1;               // 16: sweeps averaged
  std::int32_t Size = 16384;               // 20: samples of the linear impulse response (as MLS N)
  std::uint16_t Rate = 48000;              // 24
  std::uint8_t Channel = 0;                // 26: 0 "CH A", 1 "CH B", 2 "CH BAL"
  std::uint8_t Unit = kMlsDbv;             // 27: dBV, dBu, dBSPL or dBRel (MLS codes; no Ohm)
  std::uint8_t Alignment = kAlignLatency;  // 28
  float OutputLevel = 0.0f;                // 32: the generator level the sweep was played at, dBu
  double Date = 0.0;                       // 40: days since 30 December 1899
  // 48: the dBRel reference level, dB re 1 V: the process-wide reference when the
  // measurement started (the multi-meter's reference capture sets that).
  float RelRef = 0.0f;
  // Bytes of the gaps between fields, as read (zero in a fresh record).
  std::array<std::uint8_t, kSweepSettingsSize> Gaps{};

  friend bool operator==(const TSweepSettings&, const TSweepSettings&) = default;
};

// clang-format off
inline constexpr auto kSweepSettingsLayout =
    RecordLayoutKeepingGaps<TSweepSettings, kSweepSettingsSize>(
        &TSweepSettings::Gaps,
        Row(0, &TSweepSettings::StartFreq),
        Row(4, &TSweepSettings::StopFreq),
        Row(8, &TSweepSettings::Seconds),
        Row(12, &TSweepSettings::TailSeconds),
        Row(16, &TSweepSettings::Averages),
        Row(20, &TSweepSettings::Size),
        Row(24, &TSweepSettings::Rate),
        Row(26, &TSweepSettings::Channel),
        Row(27, &TSweepSettings::Unit),
        Row(28, &TSweepSettings::Alignment),
        Row(32, &TSweepSettings::OutputLevel),
        Row(40, &TSweepSettings::Date),
        Row(48, &TSweepSettings::RelRef));
// clang-format on

inline TSweepSettings DefaultSweepSettings() {
  return TSweepSettings{};
}

void WriteSweepSettings(RecordWriter& out, const TSweepSettings& s);
// Reads 64 bytes; throws FileError when fewer remain.
TSweepSettings ReadSweepSettings(RecordReader& in);

// The setup file "swppci.stp" in the data root.
std::filesystem::path SweepSetupPath();
// Defaults, replaced by the setup file's record when its header carries the program's own
// version and the record passes the dialog's rules (SweepSettingsProblem); any problem
// with the file leaves the defaults silently.
TSweepSettings LoadSweepSetup();
// Writes the program's header and the record (atomically). Throws FileError.
void SaveSweepSetup(const TSweepSettings& s);

}  // namespace vorn
