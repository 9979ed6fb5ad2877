#pragma once
// Text of JSON values for the commands that print JSON.

#include <string>

namespace vorn::cli {

// A JSON string literal (quotes, backslashes and control characters escaped).
std::string JsonText(const std::string& s);
// A number with 9 significant digits; null when it is not finite.
std::string JsonNumber(double v);

}  // namespace vorn::cli
