#pragma once
// The date a measurement record stores: days since 30 December 1899 as a double, the
// fraction being the local time of day.

#include <optional>

namespace vorn {

// Days from 30 December 1899 to 1 January 1970.
inline constexpr double kUnixEpochDays = 25569.0;

// The local date and time now, in that count (millisecond resolution).
double MeasurementDateNow();

// Test hook: while set, MeasurementDateNow() returns this value instead of the clock.
void SetMeasurementDateForTesting(std::optional<double> days);

}  // namespace vorn
