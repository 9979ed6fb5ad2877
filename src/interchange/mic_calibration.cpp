/*
 * Converts a parsed calibration file into the text of a microphone correction table and installs
 * it. MicTableTextFromCalibration drops points above the table's top frequency, thins long files
 * onto a log grid with Interpolate, adds the sensitivity and formats the lines.
 * ImportMicCalibration reads the file, converts it, writes the table atomically and then reloads
 * the tables.
 */
#include "interchange/mic_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/record_io.h"

namespace vorn {
namespace {

constexpr int kResampledPoints = 96;

// `pts` at frequency f, linearly over log frequency (held at the ends).
FrdPoint Interpolate(const std::vector<FrdPoint>& pts, double f) {
  if (f <= pts.front().freq) return pts.front();
  if (f >= pts.back().freq) return pts.back();
  // The ends are handled above, so hi is the first point at or above f and always has a point
  // before it: between 100 and 200 Hz, f = 141.4 gives t = 0.5.
  const auto hi = std::lower_bound(pts.begin(), pts.end(), f,
                                   [](const FrdPoint& p, double x) { return p.freq < x; });
  const auto lo = hi - 1;
  const double t = std::log(f / lo->freq) / std::log(hi->freq / lo->freq);
  FrdPoint p;
  p.freq = f;
  p.value = lo->value + t * (hi->value - lo->value);
  p.phase = lo->phase + t * (hi->phase - lo->phase);
  p.has_phase = lo->has_phase;
  return p;
}

}  // namespace

std::string MicTableTextFromCalibration(const FrdTable& cal) {
  std::vector<FrdPoint> pts;
  for (const FrdPoint& p : cal.points)
    if (p.freq <= kMicTopFrequency) pts.push_back(p);
  if (pts.empty()) throw InterchangeError("no point at or below 22388 Hz");
  if (pts.size() > kMicMaxPoints) {
    const double f1 = pts.front().freq, f2 = pts.back().freq;
    std::vector<FrdPoint> grid;
    for (int i = 0; i < kResampledPoints; ++i)
      grid.push_back(Interpolate(pts, f1 * std::pow(f2 / f1, i / (kResampledPoints - 1.0))));
    pts = std::move(grid);
  }
  const double sens = cal.sensitivity_db.value_or(0.0);
  std::string text = "Frequency [Hz]  Magnitude [dB]  Phase [Deg]\n";
  char line[96];
  for (const FrdPoint& p : pts) {
    std::snprintf(line, sizeof line, "%.6g %.4f %.4f\n", p.freq, p.value + sens,
                  p.has_phase ? p.phase : 0.0);
    text += line;
  }
  return text;
}

void ImportMicCalibration(const std::filesystem::path& file, MicInput input) {
  // The file is read and converted before anything is written, so a file that cannot be used
  // leaves the old table in place.
  const std::string text = MicTableTextFromCalibration(ReadFrdFile(file));
  WriteFileAtomic(MicTablePath(input),
                  {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  LoadMicTables();
}

}  // namespace vorn
