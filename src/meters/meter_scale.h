#pragma once
// How a meter reading is shown: automatic unit switching (mVrms/Vrms, Ohm/kOhm, mH/H), the
// bar's limits and their moves, the bar position of a reading, the digits, and the
// impedance readings shown as "RANGE". No Qt.

#include <string>
#include <string_view>

namespace vorn {

// Switches `unit` when `value` has left its range ("Vrms" below 0.3 to "mVrms", "mVrms"
// above 500 to "Vrms", "Ohm" above 500 to "kOhm", "kOhm" below 0.3 to "Ohm", "mH" above
// 500 to "H", "H" below 0.3 to "mH") and converts the value; true when it switched.
bool SwitchUnit(std::string& unit, float& value);

// The bar's limits.
struct Bar {
  float top = 1.0f;
  float bottom = 0.0f;
};

// "Move Bar Up"/"Move Bar Down": both limits by a fifth of the span (dB and linear scales;
// a linear bar that starts at 0 or above does not go below 0), a decade on "%" and "Hz".
Bar MoveBar(Bar b, std::string_view unit, bool up);
// "Expand Bar": half the span, the half on the reading's side (in decades on "%"/"Hz").
Bar ExpandBar(Bar b, std::string_view unit, float reading);
// "Compress Bar": twice the span, growing away from the reading on dB and decade scales and
// upwards on linear ones.
Bar CompressBar(Bar b, std::string_view unit, float reading);
// Automatic scaling: the top moves to the first value of its scale's series that is not
// below the reading (dB: -300 plus whole fifths of the span, keeping the span; linear: 1,
// 2, 5, 10, ...; "%" decades from 0.001, "Hz" decades from 0.02), for readings up to 5000.
Bar AutoScaleBar(Bar b, std::string_view unit, float reading);
// Where the reading lies on the bar: 0 at the bottom, 1 at the top, held to 0 ... 1
// (logarithmic on "%" and "Hz").
float BarFraction(Bar b, std::string_view unit, float reading);

// The reading with `decimals` digits after the point.
std::string ReadingText(double value, int decimals);

// True when an impedance reading cannot be shown: not a number, an inductance above
// 1000 H or below 0, a capacitance above 1000 uF or a resistance above 100 kOhm.
bool LcrOutOfRange(int parameter, std::string_view unit, float value);

// The generator level after one of the level buttons (+-0.1 or +-1 dB), held to -90 ...
// +12 dBu and kept on the 0.1 dB grid.
float SteppedOutputLevel(float level_dbu, float step_db);

}  // namespace vorn
