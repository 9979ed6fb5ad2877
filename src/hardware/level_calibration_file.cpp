/*
 * Moves the board's gain tables between the board state, a fixed-size record and the file
 * cal/levpci.cal. Writing builds the whole 632-byte image (header, then the 372-byte table layout)
 * and replaces the file atomically. Reading accepts a file only when its header and size pass and
 * every factor is plausible. Loading then copies the tables into the board and reapplies range and
 * level.
 */
#include "hardware/level_calibration_file.h"

#include <algorithm>
#include <cmath>

#include "files/data_root.h"
#include "files/file_header.h"

namespace vorn {

// The copy is a snapshot: later changes to the board do not alter it, which is what lets a failed
// calibration put it back.
TLevelCalibration LevelTablesOf(const BoardState& b) {
  TLevelCalibration t;
  std::copy(std::begin(b.RangeGain), std::end(b.RangeGain), t.RangeGain.begin());
  std::copy(std::begin(b.OutAtten), std::end(b.OutAtten), t.OutAtten.begin());
  std::copy(std::begin(b.InGain), std::end(b.InGain), t.InGain.begin());
  t.PadFactor = b.PadFactor;
  t.MaxOut = b.MaxOut;
  t.LevelScale = b.LevelScale;
  t.MixerMid = b.MixerMid;
  return t;
}

// Input range and output level are left as they are, so a caller must reapply them for the new
// tables to take effect.
void ApplyLevelTables(const TLevelCalibration& t, BoardState& b) {
  std::copy(t.RangeGain.begin(), t.RangeGain.end(), b.RangeGain);
  std::copy(t.OutAtten.begin(), t.OutAtten.end(), b.OutAtten);
  std::copy(t.InGain.begin(), t.InGain.end(), b.InGain);
  b.PadFactor = t.PadFactor;
  b.MaxOut = t.MaxOut;
  b.LevelScale = t.LevelScale;
  b.MixerMid = t.MixerMid;
}

std::filesystem::path LevelCalibrationPath() {
  return DataPath("cal/levpci.cal");
}

// The 260-byte header plus the 372-byte layout fills the 632 bytes reserved here.
std::vector<std::uint8_t> LevelCalibrationBytes(const TLevelCalibration& tables) {
  RecordWriter w(kLevelCalibrationFileSize);
  WriteFileHeader(w);
  kLevelCalibrationLayout.Write(w, tables);
  return w.Take();
}

void WriteLevelCalibration(const TLevelCalibration& tables) {
  const auto path = LevelCalibrationPath();
  std::error_code ec;
  // The error code keeps an existing or uncreatable directory from throwing here; the write below
  // reports any failure.
  std::filesystem::create_directories(path.parent_path(), ec);
  WriteFileAtomic(path, LevelCalibrationBytes(tables));
}

namespace {

// Every factor a positive number and the mixer value a volume: tables that are not would
// turn every level shown into garbage, so such a file counts as damaged.
bool Plausible(const TLevelCalibration& t) {
  // NaN, infinities, zero and negatives all fail; LevelScale is only checked for being finite.
  auto ok = [](float v) { return std::isfinite(v) && v > 0.0f; };
  return std::all_of(t.RangeGain.begin(), t.RangeGain.end(), ok) &&
         std::all_of(t.OutAtten.begin(), t.OutAtten.end(), ok) &&
         std::all_of(t.InGain.begin(), t.InGain.end(), ok) && ok(t.PadFactor) && ok(t.MaxOut) &&
         std::isfinite(t.LevelScale) && t.MixerMid >= 0 && t.MixerMid <= 65535;
}

}  // namespace

std::optional<TLevelCalibration> ReadLevelCalibration() {
  auto file = OpenSetupFile(LevelCalibrationPath(), kLevelCalibrationFileSize);
  if (!file) return std::nullopt;
  RecordReader r = file->Body();
  TLevelCalibration t = kLevelCalibrationLayout.Read(r);
  // A readable but implausible file is treated like a missing one, so the tables in force stay.
  if (!Plausible(t)) return std::nullopt;
  return t;
}

bool LoadLevelCalibration() {
  const std::optional<TLevelCalibration> t = ReadLevelCalibration();
  if (!t) return false;
  ApplyLevelTables(*t, Board());
  // The range's mixer value and the level's attenuation step come from the tables.
  SetInputRange(Board().InputRange);
  SetOutputLevel(Board().OutputLevel);
  return true;
}

}  // namespace vorn
