/*
 * Float helpers that map values to pixels on log and linear axes, place the points of evenly
 * spaced curves, step through round-number tables for zoom and the scale actions, choose label
 * decimals and judge a colour's darkness. No state is shared; the only data are constant tables of
 * powers of ten, of 1-2-5 steps and of spans.
 */
#include "graph/model/scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace vorn {

float LogPixel(float w, float max, float min, float x) {
  return w / std::log(max / min) * std::log(x / min);
}

float LogPixelScaled(float k, float min, float x) {
  return std::log(x / min) * k;
}

// i = 0 gives first and i = n gives last, so n+1 points cover both ends.
float LogPointX(int n, float last, float first, int i) {
  return first * std::pow(last / first, static_cast<float>(i) / static_cast<float>(n));
}

float LogStepRatio(int n, float last, float first) {
  return std::pow(last / first, 1.0f / static_cast<float>(n));
}

float LinPixel(float w, float max, float min, float x) {
  return (x - min) * w / (max - min);
}

float LinPointX(int n, float last, float first, int i) {
  return first + (last - first) * static_cast<float>(i) / static_cast<float>(n);
}

namespace {
constexpr std::array<float, 6> kPow10 = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
}  // namespace

// E.g. 234: the smallest power not under it is 1000, d 100, a stops at 3, result 200; for 1000 a
// reaches its cap of 10, giving 900.
float RoundDownStep(float x) {
  // d is one decade below the smallest power of ten (10^0 .. 10^5) not under x.
  int k = 0;
  while (k < 5 && kPow10[k] < x) ++k;
  const float d = k == 0 ? 0.1f : kPow10[k - 1];
  int a = 0;
  while (a < 10 && x > static_cast<float>(a) * d) ++a;
  // An x of 0 or less leaves a at 0 and returns -0.1.
  return d * static_cast<float>(a - 1);
}

// d is the largest power of ten not above x, or 1 below 1, and i the multiples of d needed to
// reach x, capped at 100; e.g. 12000 gives d 10000, i 2, result 20000.
float RoundUpStep(float x) {
  int k = 5;
  while (k > 0 && kPow10[k] > x) --k;
  const float d = kPow10[k];
  int i = 0;
  while (i < 100 && x > static_cast<float>(i) * d) ++i;
  return static_cast<float>(i) * d;
}

std::string FormatFrequency(float x) {
  char buf[64];
  // From 1000 up the value is printed in kilohertz with three decimals and trailing zeros and a
  // bare point removed: 2500 gives "2.500", then "2.5k".
  if (x < 1000.0f) {
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(x));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(x) / 1000.0);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s + "k";
}

namespace {

constexpr std::array<float, 26> kStep125 = {
    0.0001f, 0.0002f, 0.0005f, 0.001f,  0.002f,  0.005f,  0.01f,    0.02f,   0.05f,
    0.1f,    0.2f,    0.5f,    1.0f,    2.0f,    5.0f,    10.0f,    20.0f,   50.0f,
    100.0f,  200.0f,  500.0f,  1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f};

constexpr std::array<float, 17> kSpans = {5,   10,   25,   50,   100,  150,  200,  250,  300,
                                          500, 1000, 1500, 2000, 2500, 3000, 5000, 10000};

// The first entry greater than x, or the last entry when none is, so NextSpan(10000) stays 10000
// and NextSpan(30) gives 50.
template <std::size_t N>
float NextIn(const std::array<float, N>& table, float x) {
  for (float v : table)
    if (v > x) return v;
  return table.back();
}

// The last entry below x, or the first entry when none is, so PrevSpan(30) gives 25.
template <std::size_t N>
float PrevIn(const std::array<float, N>& table, float x) {
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (*it < x) return *it;
  return table.front();
}

}  // namespace

float NextStep125(float x) {
  return NextIn(kStep125, x);
}
float PrevStep125(float x) {
  return PrevIn(kStep125, x);
}
float NextSpan(float x) {
  return NextIn(kSpans, x);
}
float PrevSpan(float x) {
  return PrevIn(kSpans, x);
}

int DecimalsFor(float x) {
  const float a = std::fabs(x);
  if (!(a >= 0.000001f)) return 2;  // also NaN
  // E.g. 0.05: 2 + 1.30 gives 3 decimals; 1234: 2 - 3.09 truncates to -1, clamped to 0.
  const float d = std::trunc(2.0f - std::log10(a));
  if (d < 0.0f) return 0;
  if (d > 7.0f) return 7;
  return static_cast<int>(d);
}

int ScaleLabelDecimals(float division) {
  // Zero, negative or NaN divisions give 2; otherwise e.g. division 10 gives round(1.1) = 1 and
  // division 1 gives 2.
  if (!(division > 0.0f)) return 2;
  // The cap applies to the rounded count: a division just above 1/3 rounds up to 4
  // decimals, which the labels never show.
  return std::min(RoundToInt(1.0f / division + 1.0f), 3);
}

bool IsDarkColor(std::uint32_t colour) {
  const float r = static_cast<float>(colour & 0xFF);
  const float g = static_cast<float>((colour >> 8) & 0xFF);
  const float b = static_cast<float>((colour >> 16) & 0xFF);
  // Half the RGB vector's length must round below 120: white gives 221, black 0, pure red 128 so
  // it counts as light, mid grey 128 gives 111 and counts as dark.
  return RoundToInt(std::sqrt(r * r + g * g + b * b) / 2.0f) < 120;
}

}  // namespace vorn
