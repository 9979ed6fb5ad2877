#pragma once
// The microphone correction tables of inputs A and B, read from the text files "micA.cal"
// and "micB.cal" in the data root. Each line of a file holds a frequency in Hz and two
// correction values (taken as they are; the measurement that applies them decides their
// meaning). The loader brackets the file's points with a 1 Hz record and a 24 kHz record
// so that a table always spans the whole audio band.

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace vorn {

struct MicRecord {
  float frequency = 0.0f;  // Hz
  float value1 = 0.0f;
  float value2 = 0.0f;
};
static_assert(sizeof(MicRecord) == 12);

inline constexpr std::size_t kMicTableRecords = 102;
// Points a file may hold; the two end records take the table to 101 records.
inline constexpr std::size_t kMicMaxPoints = 99;
// A file point above this frequency ends the table (it is kept as the last point).
inline constexpr float kMicTopFrequency = 22388.0f;

// All zero: no correction is applied.
using MicCorrectionTable = std::array<MicRecord, kMicTableRecords>;
static_assert(sizeof(MicCorrectionTable) == 1224);

enum class MicInput { A = 0, B = 1 };

struct MicTableText {
  MicCorrectionTable table{};  // all zero when rejected or when the text holds no point
  std::size_t points = 0;      // points taken from the text (end records not counted)
  bool too_many_points = false;
};

// Builds a table from a file's text. Lines before the first line of three numbers are
// skipped (a heading); blank lines are ignored. Points are read until the text ends, a
// line does not start with three numbers, or a point's frequency is 0 or above
// kMicTopFrequency (that point is still kept as the last one). A text of 100 or more
// points is rejected: too_many_points is set and the table stays all zero.
MicTableText ParseMicTable(std::string_view text);

// The table in force for an input (all zero until a file was loaded).
const MicCorrectionTable& MicTable(MicInput input);
// "micA.cal" / "micB.cal" in the data root.
std::filesystem::path MicTablePath(MicInput input);

// Reads both files into the tables. A file that cannot be opened, or is larger than 1 MiB
// (no correction file is), leaves its table as it is; a file of 100 or more points shows
// "Microphone Calibration File is greater than 100 points" (caption "ERROR") and clears its table.
void LoadMicTables();

// Forgets both tables (all zero, no correction), as before the first load: a fresh start of
// the microphone state, e.g. for another data root.
void ClearMicTables();

// The records a measurement interpolates over: the leading records with a non-zero
// frequency, at most 101 (empty when the first frequency is 0).
std::span<const MicRecord> UsedMicRecords(const MicCorrectionTable& table);

}  // namespace vorn
