/*
 * Copies the stepped-sine calibration records into the LCR meter's point list and installs the two
 * callbacks through which the meter pulls its calibration and analysis delay.
 */
#include "meters/lcr_sine_sources.h"

#include <utility>

#include "sine/sine_calibration.h"

namespace vorn {

std::vector<LcrCalPoint> LcrCalPointsOf(const TSinTable& table) {
  std::vector<LcrCalPoint> points;
  const int n = SinTableCount(table);
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TSinPoint& p = table[static_cast<std::size_t>(i)];
    points.push_back({p.Freq, p.Re, p.Im});
  }
  return points;
}

void UseSineSourcesForLcr(std::function<const TSinSettings&()> settings) {
  SetLcrCalibrationSource([] {
    const auto table = ReadSinCalibration();
    // The file is read anew on each call; a missing or unreadable table gives an empty list, not
    // an error.
    return table ? LcrCalPointsOf(*table) : std::vector<LcrCalPoint>{};
  });
  // settings() is called on each call, so a changed Delay is picked up without installing the
  // source again.
  SetLcrAnalysisDelaySource(
      [settings = std::move(settings)] { return SinDelaySamples(settings().Delay); });
}

}  // namespace vorn
