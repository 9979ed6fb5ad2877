/*
 * Turns a sweep document's harmonic responses into a tab-separated text table and writes it out.
 * SweepDistortionText builds the log grid of the view's span, takes each harmonic's ratio to the
 * fundamental from HarmonicRatios on that grid, and emits every step-th row in dB;
 * ExportSweepDistortion writes that text atomically.
 */
#include "sweep/sweep_export.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "files/record_io.h"
#include "mls/mls_views.h"
#include "sweep/sweep_distortion.h"

namespace vorn {

std::string SweepDistortionText(const SweepDocument& d, int step) {
  // A power-of-two test: step & (step - 1) clears the lowest set bit, so it is zero only for
  // powers of two; e.g. 6 & 5 = 4 rejects 6.
  if (step < 1 || step > 64 || (step & (step - 1)) != 0)
    throw std::invalid_argument("step 1, 2, 4 ... 64");
  const float f1 = d.view.StartFreq, f2 = d.view.StopFreq;
  std::vector<double> grid(kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i)
    grid[static_cast<std::size_t>(i)] = GridFrequency(f1, f2, i);
  std::array<std::vector<double>, kSweepHarmonics> ratios;
  // Harmonic k fills slot k - 2, matching the H2 ... H5 column order of the header line.
  for (int k = 2; k <= 1 + kSweepHarmonics; ++k)
    ratios[static_cast<std::size_t>(k - 2)] = HarmonicRatios(d.result, d.settings, k, grid);
  std::string out = d.name_notes.Name + "\r\nHarmonic distortion, dB below the fundamental\r\n";
  out += "Hz\tH2\tH3\tH4\tH5\r\n";
  char cell[32];
  for (int i = 0; i < kCurvePoints; i += step) {
    std::snprintf(cell, sizeof cell, "%.2f", grid[static_cast<std::size_t>(i)]);
    out += cell;
    for (const std::vector<double>& r : ratios) {
      // Not measured (outside the harmonic's band) or nothing at all: "-".
      const double v = r[static_cast<std::size_t>(i)];
      // A ratio of zero or below has no logarithm and reads as kNoDistortionDb; a ratio of 0.01
      // gives -40.00.
      const float db = v > 0.0 ? static_cast<float>(20.0 * std::log10(v)) : kNoDistortionDb;
      if (db <= kNoDistortionDb)
        out += "\t-";
      else {
        std::snprintf(cell, sizeof cell, "\t%.2f", db);
        out += cell;
      }
    }
    out += "\r\n";
  }
  return out;
}

void ExportSweepDistortion(const SweepDocument& d, int step, const std::filesystem::path& out) {
  const std::string text = SweepDistortionText(d, step);
  WriteFileAtomic(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace vorn
