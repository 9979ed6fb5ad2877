#pragma once
// The level calibration file "cal/levpci.cal": the program's file header (260 bytes), then
// the board's gain tables as the level calibration measured them (372 bytes):
//
//   260  RangeGain[9]    float32, input ranges -4 ... +4
//   296  OutAtten[64]    float32
//   552  InGain[16]      float32
//   616  PadFactor       float32
//   620  MaxOut          float32, volts
//   624  LevelScale      float32
//   628  MixerMid        int32
//
// A file of another size, written by another version or holding factors that are not
// positive numbers is ignored: the tables in force stay.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "files/record_layout.h"
#include "hardware/board.h"

namespace vorn {

inline constexpr std::size_t kLevelCalibrationFileSize = 632;

struct TLevelCalibration {
  std::array<float, 9> RangeGain{};
  std::array<float, 64> OutAtten{};
  std::array<float, 16> InGain{};
  float PadFactor = 0.0f;
  float MaxOut = 0.0f;
  float LevelScale = 0.0f;
  std::int32_t MixerMid = 0;
};

inline constexpr auto kLevelCalibrationLayout = RecordLayout<TLevelCalibration, 372>(
    Row(0, &TLevelCalibration::RangeGain), Row(36, &TLevelCalibration::OutAtten),
    Row(292, &TLevelCalibration::InGain), Row(356, &TLevelCalibration::PadFactor),
    Row(360, &TLevelCalibration::MaxOut), Row(364, &TLevelCalibration::LevelScale),
    Row(368, &TLevelCalibration::MixerMid));

// The gain tables of a board state, and back (range, level and scales are not touched).
TLevelCalibration LevelTablesOf(const BoardState& board);
void ApplyLevelTables(const TLevelCalibration& tables, BoardState& board);

std::filesystem::path LevelCalibrationPath();
// The whole file (header and tables) as written.
std::vector<std::uint8_t> LevelCalibrationBytes(const TLevelCalibration& tables);
// Writes the file atomically; FileError says why it failed (the previous file stays).
void WriteLevelCalibration(const TLevelCalibration& tables);
// The tables of the file, or nothing when it is missing, not 632 bytes, of another version
// or damaged (a factor that is not a positive number, a mixer value outside 0 ... 65535).
std::optional<TLevelCalibration> ReadLevelCalibration();
// Reads the file into the board of the session in force and applies its input range and
// output level again with the new tables; false (nothing changed) when there is no file
// that this program accepts.
bool LoadLevelCalibration();

}  // namespace vorn
