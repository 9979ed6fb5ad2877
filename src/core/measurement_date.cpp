/*
 * Returns the current local time as fractional days since the 1899 epoch, or a fixed value that
 * tests install in a file-level optional.
 */
#include "core/measurement_date.h"

#include <chrono>
#include <ctime>

namespace vorn {
namespace {
std::optional<double> g_fixed_date;
}  // namespace

double MeasurementDateNow() {
  if (g_fixed_date) return *g_fixed_date;
  const auto now = std::chrono::system_clock::now();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff seconds shift UTC to local time; in UTC, ms = 0 gives 25569.0.
  const double local_ms = static_cast<double>(ms) + 1000.0 * static_cast<double>(local.tm_gmtoff);
  return local_ms / 86400000.0 + kUnixEpochDays;
}

void SetMeasurementDateForTesting(std::optional<double> days) {
  g_fixed_date = days;
}

}  // namespace vorn
