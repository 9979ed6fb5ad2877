#pragma once
// The geometry of the three-dimensional waterfall picture: the frame and plot rectangle for
// a client area, the spacing of the slices (each nearer slice dx to the left and dy lower),
// where a curve point of a slice lands, the axes' tick positions and the marker's read-out.
// Plain arithmetic, shared by the window, printing and the benchmark.

#include <string>
#include <vector>

#include "graph/model/curve_record.h"
#include "waterfall/wtf_settings.h"

namespace vorn {

struct WaterfallGeometry {
  int L = 0, T = 0, R = 0, B = 0;  // the sunken frame
  int x0 = 0, x1 = 0, yt = 0, yb = 0;
  int W = 0, H = 0;    // plot width and height (H = M dy + Hf)
  int dy = 2, dx = 1;  // slice step
  int Wf = 1, Hf = 4;  // frequency-axis width, front-plane height
  int M = 1;
  int PlotHeight = 0;  // yb - yt rounded down to a multiple of 8, before the slices share it
};

// The geometry for a client area of `width` x `height` pixels with a toolbar of
// `toolbar_height` above the picture and a status bar of `status_height` below it, for M
// spectra. The plot height is rounded down to a multiple of 8, the front-plane height to a
// multiple of 4; the slice step is at least 2 pixels. The frequency-axis width and the
// front-plane height stay positive however small the area (a picture that small is drawn
// clipped rather than inside out).
WaterfallGeometry ComputeGeometry(int width, int height, int toolbar_height, int status_height,
                                  int m);
// The same rules inside a frame given by its edges (a printed page's frame).
WaterfallGeometry GeometryInFrame(int left, int top, int right, int bottom, int m);
// The window's rule: a plot lower (or narrower) than this many pixels makes the window give
// its client area a height (or width) of 200.
inline constexpr int kMinPlotSize = 60;
inline constexpr int kEnlargedClientSize = 200;

// Horizontal offset of frequency f on the frequency axis: nearest integer to
// Wf ln(f / f_lo) / ln(f_hi / f_lo).
int FrequencyOffset(const WaterfallGeometry& g, double f, double f_lo, double f_hi);
// Vertical position of value v on slice a: yb - a dy - Hf - nearest integer to
// (v - Z top) Hf / span, kept between yt + 3 and the slice's base yb - a dy.
int SliceY(const WaterfallGeometry& g, int a, float v, float z_top, int span);

// A slice as a polygon: the points of the curve within the frequency axis, closed at the
// slice's base; points below `lowest_valid` Hz lie on the base.
struct SlicePoint {
  int x, y;
};
std::vector<SlicePoint> SlicePolygon(const WaterfallGeometry& g, const TCurveRecord& curve, int a,
                                     const TWtfSettings& w, double lowest_valid);

// Ticks of the axes.
struct AxisTick {
  int x, y;
  std::string label;  // empty: a tick without label
};
// Level scale at the front-left edge: 5 ticks labelled (nearest integer to Z top) - i x
// span / 4 (integer division).
std::vector<AxisTick> LevelTicks(const WaterfallGeometry& g, const TWtfSettings& w);
// Depth scale along the right diagonal, S + 1 ticks (S = 2 for a file set, 3 otherwise),
// labelled with 2 decimals.
std::vector<AxisTick> DepthTicks(const WaterfallGeometry& g, const TWtfSettings& w);
// Frequency ticks below the base: 1 ... 9 x 10^k strictly inside (f_lo, f_hi), labelled at
// 1, 10, 100, 1k, 10k and 20k, and f_lo labelled at x0.
std::vector<AxisTick> FrequencyTicks(const WaterfallGeometry& g, const TWtfSettings& w);

// The marker: slice s (0..M) and pixel p (0..Wf - 1) along the frequency axis.
struct WaterfallMarker {
  int s = 0, p = 50;
};
// The marker's frequency: f_lo (f_hi / f_lo)^(p / Wf).
double MarkerFrequency(const WaterfallGeometry& g, const TWtfSettings& w, int p);
// The status bar's read-out: " Marker:  " depth (1 decimal) unit "  " frequency (1 decimal)
// "Hz  " value (3 significant digits shown with 2 decimals) "dB".
std::string MarkerReadout(const WaterfallGeometry& g, const TWtfSettings& w,
                          const std::vector<TCurveRecord>& curves, const WaterfallMarker& m);
// The marker moved one slice up (towards M) or down (towards 0).
WaterfallMarker MoveMarker(WaterfallMarker m, int spectra, bool up);
// The marker put at pixel x of the window: p follows x within slice s.
WaterfallMarker MarkerAtX(const WaterfallGeometry& g, WaterfallMarker m, int x);

// "Expand Waterfall": the span halved unless it is 20 dB; "Compress Waterfall": doubled
// unless it is 80 dB.
int ExpandedSpan(int span);
int CompressedSpan(int span);

// The status text of a mode: " Cumulative Spectral Decay", " Energy Time Frequency",
// " File Display".
const char* ModeStatusText(std::uint8_t mode);

}  // namespace vorn
