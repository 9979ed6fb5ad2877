/*
 * Handles numbers in the dialog fields: parsing typed text strictly with "." as the decimal point,
 * formatting values with two decimals, and deciding which key presses a field accepts.
 */
#include "hardware/field_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vorn {

std::optional<float> ParseFieldNumber(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // One leading "+" is allowed; a "-" stays and from_chars reads it as a negative number.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float v = 0.0f;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The parse fails on trailing text such as ",5" in "12,5", on out-of-range input, and on "inf"
  // or "nan", which from_chars accepts but isfinite rejects.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::string FormatTwoDecimals(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
  return buf;
}

bool NumericFieldAcceptsKey(char key) {
  // The minus key is not accepted, so negative numbers can be pasted but not typed.
  return (key >= '0' && key <= '9') || key == '.' || key == '\b';
}

}  // namespace vorn
