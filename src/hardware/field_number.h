#pragma once
// Numbers typed into the hardware dialogs' edit fields. The program's number format uses
// "." as the decimal separator whatever the desktop locale says, so "12,5" is not a number.

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The value of a field, or nothing when the text (spaces around it aside) is not one
// finite decimal number.
std::optional<float> ParseFieldNumber(std::string_view text);

// The value with two decimals, as the dialogs show their fields ("1031.25", "17.00").
std::string FormatTwoDecimals(float value);

// Keys a numeric field takes: digits, "." and backspace.
bool NumericFieldAcceptsKey(char key);

}  // namespace vorn
