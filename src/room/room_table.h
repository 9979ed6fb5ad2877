#pragma once
// The parameter table as the window shows it and the exports write it: one row per band
// (63 Hz ... 8 kHz, then the whole band), a column per parameter; "-" where a figure is not
// available.

#include <filesystem>
#include <string>

#include "files/text_table.h"
#include "room/room_parameters.h"

namespace vorn {

// Column names: "Band", "EDT s", "T20 s", "T30 s", "C50 dB", "C80 dB", "D50 %", "Ts ms".
TextTable RoomTable(const RoomParameters& p);
// The padded text, or CSV when `csv`.
std::string RoomTableText(const RoomParameters& p, bool csv);
// Writes the table to `path` (CSV for a *.csv name), atomically; throws FileError.
void ExportRoomTable(const RoomParameters& p, const std::filesystem::path& path);

}  // namespace vorn
