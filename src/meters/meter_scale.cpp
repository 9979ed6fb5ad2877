/*
 * Holds the display arithmetic for meter readings: unit switching with a dead band, bar moves on
 * linear, dB and decade scales, bar position, reading text, LCR range checks and generator level
 * steps. Each function is a pure calculation on the values it is given. Decade handling is used
 * only when the unit is "%" or "Hz" and the bar is positive and increasing; otherwise the linear
 * arithmetic applies.
 */
#include "meters/meter_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "meters/meter_settings.h"

namespace vorn {

bool SwitchUnit(std::string& unit, float& value) {
  struct Rule {
    const char* from;
    const char* to;
    bool above;  // switch when above the limit (else below)
    float limit;
    float factor;
  };
  static const Rule rules[] = {
      {"mVrms", "Vrms", true, 500.0f, 0.001f}, {"Vrms", "mVrms", false, 0.3f, 1000.0f},
      {"kOhm", "Ohm", false, 0.3f, 1000.0f},   {"Ohm", "kOhm", true, 500.0f, 0.001f},
      {"H", "mH", false, 0.3f, 1000.0f},       {"mH", "H", true, 500.0f, 0.001f},
  };
  // Only the first rule whose source unit matches is tested. If its limit is not crossed, the
  // function returns false without trying later rules.
  for (const Rule& r : rules) {
    if (unit != r.from) continue;
    // The gap between 0.3 and 500 keeps a value from flipping back. For example, "mVrms" 750
    // becomes "Vrms" 0.75, and 0.75 is not below 0.3.
    if (r.above ? value > r.limit : value < r.limit) {
      unit = r.to;
      value *= r.factor;
      return true;
    }
    return false;
  }
  return false;
}

namespace {

// A bar with a bottom of 0 or below falls back to the linear arithmetic, because the logarithms
// need positive limits.
bool Decades(Bar b, std::string_view unit) {
  return IsDecadeUnit(unit) && b.bottom > 0.0f && b.top > b.bottom;
}

}  // namespace

Bar MoveBar(Bar b, std::string_view unit, bool up) {
  if (Decades(b, unit)) {
    const float f = up ? 10.0f : 0.1f;
    return {b.top * f, b.bottom * f};
  }
  float step = (b.top - b.bottom) / 5.0f;
  if (!up) {
    step = -step;
    // The shift is limited so that the bottom stops at 0, keeping the span. For a bar from 1 to
    // 10, the step of 1.8 becomes 1, giving 0 to 9.
    if (!IsDbUnit(unit) && b.bottom >= 0.0f) step = std::max(step, -b.bottom);
  }
  return {b.top + step, b.bottom + step};
}

Bar ExpandBar(Bar b, std::string_view unit, float reading) {
  if (Decades(b, unit)) {
    // Uses the geometric middle. For the bar 0.001 to 1 it is about 0.0316, so each half covers
    // 1.5 decades.
    const float mid = std::sqrt(b.top * b.bottom);
    if (reading >= mid) return {b.top, mid};
    return {mid, b.bottom};
  }
  const float mid = (b.top + b.bottom) / 2.0f;
  if (reading >= mid) return {b.top, mid};
  return {mid, b.bottom};
}

Bar CompressBar(Bar b, std::string_view unit, float reading) {
  if (Decades(b, unit)) {
    // Repeats the bar's ratio on the side away from the reading. For 0.001 to 1 with a high
    // reading, the bottom becomes 0.000001.
    const float ratio = b.top / b.bottom;
    if (reading >= std::sqrt(b.top * b.bottom)) return {b.top, b.bottom / ratio};
    return {b.top * ratio, b.bottom};
  }
  const float span = b.top - b.bottom;
  if (!IsDbUnit(unit)) return {b.top + span, b.bottom};
  if (reading >= (b.top + b.bottom) / 2.0f) return {b.top, b.bottom - span};
  return {b.top + span, b.bottom};
}

Bar AutoScaleBar(Bar b, std::string_view unit, float reading) {
  // Written as a negated comparison, so a NaN reading also leaves the bar unchanged.
  if (!(reading <= 5000.0f)) return b;
  if (IsDbUnit(unit)) {
    const float span = b.top - b.bottom;
    // A span of zero or less would give a step of zero or less, and the loop below would never
    // end.
    if (!(span > 0.0f)) return b;
    const float step = span / 5.0f;
    float top = -300.0f;
    while (top < reading) top += step;
    return {top, top - span};
  }
  float top;
  if (IsDecadeUnit(unit)) {
    top = unit == "Hz" ? 0.02f : 0.001f;
    while (top < reading) top *= 10.0f;
  } else {
    static const float mant[] = {1.0f, 2.0f, 5.0f};
    top = 1.0f;
    // The series runs 1, 2, 5, 10, 20, 50 and so on: a reading of 12 gives 20, and a reading at or
    // below 1 keeps 1.
    for (int i = 0; top < reading; ++i) top = mant[(i + 1) % 3] * std::pow(10.0f, (i + 1) / 3);
  }
  Bar r{top, b.bottom};
  // The old bottom is kept unless the new top is not above it; then a decade bar goes three
  // decades down, and a linear one goes to 0.
  if (!(r.bottom < r.top)) r.bottom = IsDecadeUnit(unit) ? top / 1000.0f : 0.0f;
  return r;
}

float BarFraction(Bar b, std::string_view unit, float reading) {
  float f;
  if (Decades(b, unit)) {
    if (!(reading > 0.0f)) return 0.0f;
    // For example, on the bar 0.001 to 1 a reading of 0.01 gives log10(10)/log10(1000) = 1/3.
    f = std::log10(reading / b.bottom) / std::log10(b.top / b.bottom);
  } else {
    if (!(b.top != b.bottom)) return 0.0f;
    f = (reading - b.bottom) / (b.top - b.bottom);
  }
  // NaN readings and infinite ratios are shown as an empty bar.
  if (!std::isfinite(f)) return 0.0f;
  return std::clamp(f, 0.0f, 1.0f);
}

std::string ReadingText(double value, int decimals) {
  char buf[64];
  // The decimals are held to 0 through 6, the same range that SanitiseMeterSettings keeps.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), value);
  std::string t = buf;
  // A value that rounds to zero is shown without its sign.
  if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
  return t;
}

bool LcrOutOfRange(int parameter, std::string_view unit, float value) {
  if (!std::isfinite(value)) return true;
  switch (parameter) {
    case kMeterInductance:
      // Millihenry values are divided by 1000, so 5000 mH counts as 5 H.
      return value < 0.0f || (unit == "H" ? value : value / 1000.0f) > 1000.0f;
    case kMeterCapacitance:
      return value > 1000.0f || value < 0.0f;
    case kMeterResistance:
      // Ohm values are compared in kOhm, so 150000 Ohm counts as 150 kOhm and is over the 100 kOhm
      // limit.
      return (unit == "kOhm" ? value : value / 1000.0f) > 100.0f;
    default:
      return false;
  }
}

float SteppedOutputLevel(float level, float step) {
  constexpr float kMax = 12.0f, kMin = -90.0f;
  // A non-finite level steps from 0 dBu.
  if (!std::isfinite(level)) level = 0.0f;
  const float l = std::clamp(level + step, kMin, kMax);
  // Rounds to the 0.1 grid after clamping: 11.5 plus 1 is clamped to 12.0.
  return std::nearbyint(l * 10.0f) / 10.0f;
}

}  // namespace vorn
