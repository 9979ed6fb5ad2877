#pragma once
// The stepped-sine results as the processing tools see them: the fundamental's point table
// (frequency, real part, imaginary part; ascending, ended in files by the first entry of
// frequency 0) with the settings that decide whether two tables can be combined. A plain
// value, so the sinusoidal window copies its results in and out without the tools knowing
// its records.

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// Entries of a stored table (at most kSinMaxPoints used, the rest zero).
inline constexpr int kSinTableEntries = 601;
inline constexpr int kSinMaxPoints = 600;
inline constexpr std::size_t kSinTableBytes = kSinTableEntries * 12;  // 7212

struct SinPoint {
  float Freq = 0.0f;
  float Re = 0.0f;
  float Im = 0.0f;
  friend bool operator==(const SinPoint&, const SinPoint&) = default;
};

struct SinProcessTable {
  std::uint8_t Unit = 1;  // 0 VRMS, 1 dBV, 2 dBu, 3 dBSPL, 4 dBRel, 5 Ohm
  float FreqMax = 22388.0f;
  float FreqMin = 10.0f;
  std::uint8_t Resolution = 1;   // 0 1/3 ... 4 1/48 octave
  std::vector<SinPoint> Points;  // the used entries

  friend bool operator==(const SinProcessTable&, const SinProcessTable&) = default;
};

// The used entries of a 7212-byte table: up to the first frequency of 0, at most 600.
std::vector<SinPoint> SinPointsFromTable(std::span<const std::uint8_t> table);
// The 7212 bytes of a table holding `points` (cut to 600) and zeros after them.
std::vector<std::uint8_t> SinTableFromPoints(std::span<const SinPoint> points);

}  // namespace vorn
