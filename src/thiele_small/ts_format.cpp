/*
 * Turns doubles into the fixed and scientific texts of the T&S report through snprintf, then drops
 * the sign of a printed zero or widens the exponent to four digits.
 */
#include "thiele_small/ts_format.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {

std::string TsFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Any text made only of '-', '0' and '.' loses its sign, e.g. -0.00001 at 4 decimals prints
  // "-0.0000" and comes back as "0.0000".
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string TsScientific(double v, int digits) {
  char buf[64];
  // The precision of %E counts the digits after the point, so one less than `digits` gives that
  // many significant digits including the leading one.
  std::snprintf(buf, sizeof buf, "%.*E", digits - 1, v);
  std::string s = buf;
  const std::size_t e = s.find('E');
  if (e == std::string::npos) return s;  // inf, nan
  const int exponent = std::atoi(s.c_str() + e + 1);
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return s.substr(0, e) + ex;
}

}  // namespace vorn
