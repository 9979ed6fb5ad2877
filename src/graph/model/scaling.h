#pragma once
// Scaling arithmetic shared by the graphs and the measurement windows: pixel positions on
// log and linear axes, point positions of curve records, the round steps used by zoom and
// the scale tables of the Y-scale actions. Everything is single precision.

#include <cmath>
#include <cstdint>
#include <string>

namespace vorn {

// The values at the top and the bottom of a vertical scale.
struct VerticalRange {
  float top = 0.0f, bottom = 0.0f;
  friend bool operator==(const VerticalRange&, const VerticalRange&) = default;
};

// w / ln(max/min) * ln(x/min): pixel offset of x on a log axis of width w.
float LogPixel(float w, float max, float min, float x);
// ln(x/min) * k, with k = w / ln(max/min) computed once per axis.
float LogPixelScaled(float k, float min, float x);
// first * (last/first)^(i/n): x of point i of a log-spaced curve of n points.
float LogPointX(int n, float last, float first, int i);
// (last/first)^(1/n): ratio between neighbouring points of a log-spaced curve.
float LogStepRatio(int n, float last, float first);
// (x - min) * w / (max - min)
float LinPixel(float w, float max, float min, float x);
// first + (last - first) * i / n
float LinPointX(int n, float last, float first, int i);

// One round step below x: 234 -> 200, 200 -> 100, 1000 -> 900.
float RoundDownStep(float x);
// The next round value at or above x: 234 -> 300, 300 -> 300, 12000 -> 20000.
float RoundUpStep(float x);

// "315", "2.5k", "20k".
std::string FormatFrequency(float x);

// Neighbours on the 1-2-5 table 0.0001 ... 20000 (limits 20000 and 0.0001).
float NextStep125(float x);
float PrevStep125(float x);
// Neighbours on the span table 5, 10, 25 ... 10000 (limits 10000 and 5).
float NextSpan(float x);
float PrevSpan(float x);

// Decimals for a value shown with its neighbours: 2 near zero, else trunc(2 - log10|x|)
// clamped to 0..7.
int DecimalsFor(float x);
// Decimals of the labels of a value scale with this division (span / 5).
int ScaleLabelDecimals(float division);

// Colour value with red in the low byte, as stored in the colour schemes.
bool IsDarkColor(std::uint32_t colour);

// Nearest integer, ties to even (in the default rounding mode); values beyond +-2e9 are
// held there and NaN gives -2e9. Inline: every plotted point and sample goes through it.
inline int RoundToInt(float x) {
  if (!(x > -2.0e9f)) return -2000000000;
  if (!(x < 2.0e9f)) return 2000000000;
  return static_cast<int>(std::lrintf(x));
}

}  // namespace vorn
