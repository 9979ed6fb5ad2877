/*
 * Turns RoomParameters into a TextTable with a header row and one row per band, formats that table
 * as padded text or CSV, and writes it to a file. The widget's table and the export both go
 * through RoomTable, so both show the same figures.
 */
#include "room/room_table.h"

#include <cstdio>
#include <span>

#include "files/record_io.h"

namespace vorn {

namespace {

// A missing figure prints as "-". A present one is multiplied by `scale` before formatting, so D50
// 0.734 with scale 100 and one decimal reads "73.4".
std::string Figure(const std::optional<double>& v, double scale, int decimals) {
  if (!v) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *v * scale);
  return buf;
}

}  // namespace

TextTable RoomTable(const RoomParameters& p) {
  TextTable t;
  t.Add({"Band", "EDT s", "T20 s", "T30 s", "C50 dB", "C80 dB", "D50 %", "Ts ms"});
  for (const RoomBand& b : p.bands)
    t.Add({b.label, Figure(b.edt, 1, 3), Figure(b.t20, 1, 3), Figure(b.t30, 1, 3),
           Figure(b.c50, 1, 2), Figure(b.c80, 1, 2), Figure(b.d50, 100, 1), Figure(b.ts, 1000, 1)});
  return t;
}

std::string RoomTableText(const RoomParameters& p, bool csv) {
  const TextTable t = RoomTable(p);
  return csv ? CsvText(t) : PaddedText(t);
}

void ExportRoomTable(const RoomParameters& p, const std::filesystem::path& path) {
  const std::string text = RoomTableText(p, IsCsvPath(path));
  WriteFileAtomic(path, std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
