/*
 * Converts between the stored fundamental table, 601 entries of three float32 (frequency, real,
 * imaginary), and the list of its used points.
 */
#include "processing/sin_points.h"

#include <algorithm>
#include <cstring>

#include "files/record_io.h"

namespace vorn {

std::vector<SinPoint> SinPointsFromTable(std::span<const std::uint8_t> table) {
  std::vector<SinPoint> points;
  RecordReader r(table);
  const int entries = static_cast<int>(std::min<std::size_t>(table.size() / 12, kSinMaxPoints));
  for (int i = 0; i < entries; ++i) {
    SinPoint p;
    p.Freq = r.F32();
    p.Re = r.F32();
    p.Im = r.F32();
    // A zero frequency ends the used entries, so nothing after it is read even if non-zero.
    if (p.Freq == 0.0f) break;
    points.push_back(p);
  }
  return points;
}

std::vector<std::uint8_t> SinTableFromPoints(std::span<const SinPoint> points) {
  RecordWriter w(kSinTableBytes);
  const std::size_t n = std::min<std::size_t>(points.size(), kSinMaxPoints);
  for (std::size_t i = 0; i < n; ++i) {
    w.F32(points[i].Freq);
    w.F32(points[i].Re);
    w.F32(points[i].Im);
  }
  // Ten points fill 120 bytes, so 7092 zero bytes follow.
  w.PadTo(kSinTableBytes);
  return w.Take();
}

}  // namespace vorn
