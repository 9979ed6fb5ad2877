#pragma once
// Number formats of the T&S report and text export.

#include <string>

namespace vorn {

// Fixed notation with `decimals` decimals ("-0.0000" is written without its sign).
std::string TsFixed(double v, int decimals);
// Scientific notation with `digits` significant digits and a signed exponent of at least
// four digits, e.g. TsScientific(1.234e-4, 3) = "1.23E-0004".
std::string TsScientific(double v, int digits);

}  // namespace vorn
