/*
 * Lays out the three-dimensional waterfall picture in pixels. GeometryInFrame derives the plot
 * rectangle, the slice step (dx, dy), the frequency-axis width and the front-plane height from a
 * frame. The other functions read that geometry together with a settings record to place slice
 * polygons, axis ticks and the marker. Slice a sits on base yb - a dy and is shifted a dx to the
 * right, so the placement functions must share one geometry and one settings record.
 */
#include "waterfall/waterfall_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graph/model/scaling.h"
#include "mls/mls_views.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/wtf_export.h"

namespace vorn {
namespace {

// Example: 203 with step 8 gives 200; zero or negative values give 0.
int FloorTo(int v, int step) {
  return v <= 0 ? 0 : v / step * step;
}

// Infinities map to +/-2^28 and NaN to -2^28. Finite values are clamped to +/-1e8 so the cast fits
// int; rounding follows the current mode, which is ties to even by default.
int Nearest(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1 << 28 : -(1 << 28);
  return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e8, 1.0e8)));
}

// Example: (146.79, 1) gives "146.8".
std::string Decimals(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// v rounded to 3 significant digits.
double ThreeDigits(double v) {
  // Example: 17.346 has floor(log10) = 1, so the scale is 10, giving 173.46, then 173, then 17.3.
  // Zero and non-finite values pass through unchanged.
  if (v == 0.0 || !std::isfinite(v)) return v;
  const double scale = std::pow(10.0, 2 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  return std::nearbyint(v * scale) / scale;
}

}  // namespace

// Leaves a 5-pixel margin inside the client area, below the toolbar and above the status bar.
WaterfallGeometry ComputeGeometry(int width, int height, int toolbar_height, int status_height,
                                  int m) {
  return GeometryInFrame(5, toolbar_height + 5, width - 5, height - status_height - 5, m);
}

// Example: frame 5..795 x 5..595 with M 20 gives x0 55, W 690 and h = FloorTo(530, 8) = 528. Then
// dy = 528 / 40 = 13, dx 6, Wf = 690 - 120 = 570 and Hf = FloorTo(268, 4) = 268. That makes H =
// 260 + 268 = 528, so yb is moved up to 553. M is first clamped to 1..kWtfMaxSpectra.
WaterfallGeometry GeometryInFrame(int left, int top, int right, int bottom, int m) {
  WaterfallGeometry g;
  g.M = std::clamp(m, 1, kWtfMaxSpectra);
  g.L = left;
  g.T = top;
  g.R = right;
  g.B = bottom;
  g.x0 = g.L + 50;
  g.x1 = g.R - 50;
  g.yt = g.T + 20;
  g.yb = g.B - 40;
  g.W = g.x1 - g.x0;
  const int h = FloorTo(g.yb - g.yt, 8);
  g.PlotHeight = h;
  g.dy = std::max(2, h / (2 * g.M));
  g.dx = g.dy / 2;
  g.Wf = std::max(1, g.W - g.M * g.dx);
  g.Hf = std::max(4, FloorTo(h - g.M * g.dy, 4));
  g.H = g.M * g.dy + g.Hf;
  g.yb = g.yt + g.H;
  return g;
}

int FrequencyOffset(const WaterfallGeometry& g, double f, double f_lo, double f_hi) {
  if (!(f > 0.0) || !(f_lo > 0.0) || !(f_hi > f_lo)) return -1;
  return Nearest(g.Wf * std::log(f / f_lo) / std::log(f_hi / f_lo));
}

// A value equal to z_top sits Hf above the slice's base, and each `span` dB lower moves down by
// Hf. Non-finite values and non-positive spans give the base.
int SliceY(const WaterfallGeometry& g, int a, float v, float z_top, int span) {
  const int base = g.yb - a * g.dy;
  if (!std::isfinite(v) || span <= 0) return base;
  const int y = base - g.Hf - Nearest((static_cast<double>(v) - z_top) * g.Hf / span);
  return std::max(g.yt + 3, std::min(y, base));
}

// x offsets follow t0 + dt x i, which assumes the curve's grid is kCurvePoints log steps from
// FirstX to LastX. Points falling outside 0..Wf are dropped. An infinite lowest_valid puts every
// point on the base, and a value <= 0 leaves every point valid. Two base points below the last and
// first kept x close the polygon.
std::vector<SlicePoint> SlicePolygon(const WaterfallGeometry& g, const TCurveRecord& curve, int a,
                                     const TWtfSettings& w, double lowest_valid) {
  std::vector<SlicePoint> pts;
  if (curve.IsEmpty() || !(curve.FirstX > 0.0f) || !(w.StartFreq > 0.0f) ||
      !(w.StopFreq > w.StartFreq))
    return pts;
  const int base = g.yb - a * g.dy;
  pts.reserve(kCurvePoints + 2);
  // Offsets are linear in the grid index on the logarithmic axis: no logarithm per point.
  const double axis = std::log(static_cast<double>(w.StopFreq) / w.StartFreq);
  const double t0 = g.Wf * std::log(static_cast<double>(curve.FirstX) / w.StartFreq) / axis;
  const double dt =
      g.Wf * std::log(static_cast<double>(curve.LastX) / curve.FirstX) / axis / kCurvePoints;
  // Points below the lowest valid frequency lie on the base.
  const int valid_from = !std::isfinite(lowest_valid) ? kCurvePoints
                         : lowest_valid > 0.0
                             ? GridIndicesBetween(curve, lowest_valid, HUGE_VAL).first
                             : 0;
  for (int i = 0; i < kCurvePoints; ++i) {
    const int t = Nearest(t0 + dt * i);
    if (t < 0 || t > g.Wf) continue;
    const int y = i < valid_from ? base : SliceY(g, a, curve.Points[i], w.ZTop, w.ZSpan);
    pts.push_back({g.x0 + t + a * g.dx, y});
  }
  if (pts.empty()) return pts;
  const int first_x = pts.front().x, last_x = pts.back().x;
  pts.push_back({last_x, base});
  pts.push_back({first_x, base});
  return pts;
}

std::vector<AxisTick> LevelTicks(const WaterfallGeometry& g, const TWtfSettings& w) {
  std::vector<AxisTick> ticks;
  // Labels step down by ZSpan / 4 from the rounded top; for example top 0 and span 40 give 0, -10,
  // -20, -30, -40, spaced Hf / 4 pixels apart.
  const int top = Nearest(w.ZTop);
  for (int i = 0; i <= 4; ++i)
    ticks.push_back({g.x0, g.yb - g.Hf + i * (g.Hf / 4), std::to_string(top - i * w.ZSpan / 4)});
  return ticks;
}

// Labels rise from 0 at x1 as the ticks move left and down the diagonal; for example 20 spectra at
// 1.0 ms give 0.00, 6.67, 13.33, 20.00. File sets add ZStart.
std::vector<AxisTick> DepthTicks(const WaterfallGeometry& g, const TWtfSettings& w) {
  std::vector<AxisTick> ticks;
  const int s = w.Mode == kWtfFile ? 2 : 3;
  for (int u = 0; u <= s; ++u) {
    double v = static_cast<double>(w.Spectra) * w.ZStep * u / s;
    if (w.Mode == kWtfFile) v += w.ZStart;
    ticks.push_back(
        {g.x1 - u * ((g.W - g.Wf) / s), g.yt + g.Hf + u * ((g.H - g.Hf) / s), Decimals(v, 2)});
  }
  return ticks;
}

// Candidates span 1 Hz to 9 x 10^6 Hz; only those strictly inside the display range are kept.
std::vector<AxisTick> FrequencyTicks(const WaterfallGeometry& g, const TWtfSettings& w) {
  std::vector<AxisTick> ticks;
  ticks.push_back({g.x0, g.yb, FormatFrequency(w.StartFreq)});
  double decade = 1.0;
  for (int k = 0; k <= 6; ++k, decade *= 10.0) {
    for (int m = 1; m <= 9; ++m) {
      const double f = m * decade;
      if (!(f > w.StartFreq && f < w.StopFreq)) continue;
      const bool labelled = m == 1 ? k <= 4 : (m == 2 && k == 4);
      ticks.push_back({g.x0 + FrequencyOffset(g, f, w.StartFreq, w.StopFreq), g.yb,
                       labelled ? FormatFrequency(static_cast<float>(f)) : std::string()});
    }
  }
  return ticks;
}

// The inverse of FrequencyOffset: p 0 gives f_lo and p Wf gives f_hi. For example p 285 of 570 on
// 20..20000 gives 20 x sqrt(1000) = 632.5 Hz.
double MarkerFrequency(const WaterfallGeometry& g, const TWtfSettings& w, int p) {
  return w.StartFreq *
         std::pow(static_cast<double>(w.StopFreq) / w.StartFreq, static_cast<double>(p) / g.Wf);
}

std::string MarkerReadout(const WaterfallGeometry& g, const TWtfSettings& w,
                          const std::vector<TCurveRecord>& curves, const WaterfallMarker& m) {
  const double f = MarkerFrequency(g, w, m.p);
  std::string value = "-";
  // The value stays "-" for a slice index outside the curves or an empty curve. Otherwise the
  // nearest grid index to the marker frequency is used, clamped to the grid.
  if (m.s >= 0 && m.s < static_cast<int>(curves.size()) && !curves[m.s].IsEmpty()) {
    const TCurveRecord& c = curves[m.s];
    const double x =
        kCurvePoints * std::log(f / c.FirstX) / std::log(static_cast<double>(c.LastX) / c.FirstX);
    const int i = std::clamp(Nearest(x), 0, kCurvePoints - 1);
    value = Decimals(ThreeDigits(c.Points[i]), 2);
  }
  return " Marker:  " + Decimals(SliceDepth(w, m.s), 1) + DepthUnit(w) + "  " + Decimals(f, 1) +
         "Hz  " + value + "dB";
}

// The result is clamped to 0..spectra, so moving past either end leaves s where it is.
WaterfallMarker MoveMarker(WaterfallMarker m, int spectra, bool up) {
  m.s = std::clamp(m.s + (up ? 1 : -1), 0, std::max(0, spectra));
  return m;
}

WaterfallMarker MarkerAtX(const WaterfallGeometry& g, WaterfallMarker m, int x) {
  // Subtracts the slice's left edge x0 + s dx and keeps p within 0..Wf - 2.
  m.p = std::clamp(x - (g.x0 + m.s * g.dx), 0, std::max(0, g.Wf - 2));
  return m;
}

// At or below the minimum the span is returned unchanged; otherwise it is halved, for example 40
// becomes 20.
int ExpandedSpan(int span) {
  return span <= kWtfSpanMin ? span : span / 2;
}

int CompressedSpan(int span) {
  return span >= kWtfSpanMax ? span : span * 2;
}

// The default branch covers CSD and any unknown mode value.
const char* ModeStatusText(std::uint8_t mode) {
  switch (mode) {
    case kWtfEtf:
      return " Energy Time Frequency";
    case kWtfFile:
      return " File Display";
    default:
      return " Cumulative Spectral Decay";
  }
}

}  // namespace vorn
