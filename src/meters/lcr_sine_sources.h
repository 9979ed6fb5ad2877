#pragma once
// Where the LCR meter's corrections come from in the programs: the records of the
// sinusoidal calibration (cal/sinpci.cal, read by the stepped-sine reader) and the
// analysis delay of the stepped-sine settings in force. No Qt.

#include <functional>
#include <vector>

#include "meters/lcr_meter.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

// The used records of a calibration table (those before the first zero frequency).
std::vector<LcrCalPoint> LcrCalPointsOf(const TSinTable& table);

// Sets both sources of the meter: the calibration file as it is when a meter starts
// (none while it is missing or damaged), and the delay, in samples, of the settings that
// `settings` returns when a reading is taken.
void UseSineSourcesForLcr(std::function<const TSinSettings&()> settings);

}  // namespace vorn
