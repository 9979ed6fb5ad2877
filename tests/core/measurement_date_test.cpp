#include "core/measurement_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vorn {
namespace {

// Runs f with the process time zone set to tz, then restores the previous zone.
template <typename F>
void InZone(const char* tz, F f) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", tz, 1);
  ::tzset();
  f();
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(MeasurementDate, CountsDaysFrom1899InLocalTime) {
  double utc = 0, india = 0;
  std::time_t t0 = 0;
  InZone("UTC0", [&] {
    t0 = std::time(nullptr);
    utc = MeasurementDateNow();
  });
  InZone("<+0530>-5:30", [&] { india = MeasurementDateNow(); });
  // 1 January 1970 is day 25569; the clock moved at most a few seconds between the calls.
  EXPECT_NEAR(utc, static_cast<double>(t0) / 86400.0 + 25569.0, 5.0 / 86400.0);
  EXPECT_NEAR(india - utc, 5.5 / 24.0, 5.0 / 86400.0);
}

TEST(MeasurementDate, TestsCanFixTheClock) {
  SetMeasurementDateForTesting(46000.5);
  EXPECT_EQ(MeasurementDateNow(), 46000.5);
  SetMeasurementDateForTesting(std::nullopt);
  EXPECT_GT(MeasurementDateNow(), 46000.5);  // any day after December 2025
}

}  // namespace
}  // namespace vorn
