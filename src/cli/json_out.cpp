/*
 * Turns strings and doubles into JSON value text: strings become quoted literals with escapes,
 * numbers print with %.9g, and non-finite numbers print as null.
 */
#include "cli/json_out.h"

#include <cmath>
#include <cstdio>

namespace vorn::cli {

std::string JsonText(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace vorn::cli
