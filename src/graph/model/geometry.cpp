/*
 * Computes plot rectangles for the two graph kinds, the decade grid of a log frequency axis, and
 * the reduced pixel polyline of a curve record. Plot width and position from TPlotRect feed
 * LogGridLines and CurvePolyline, which map x values to pixel columns relative to Left.
 */
#include "graph/model/geometry.h"

#include <cmath>
#include <cstdlib>

#include "graph/model/scaling.h"

namespace vorn {

// For 800 x 600 with a toolbar and no right axis: Left 51, Right 774, Top 31, Bottom 569. The
// height 537 is odd, so Bottom becomes 570 and Height 538; Width is 724 and HalfHeight 269.
TPlotRect FreqPlotRect(int width, int height, bool right_axis, bool toolbar_visible) {
  const int frame_left = 1, frame_top = 1, frame_right = width - 1, frame_bottom = height - 1;
  TPlotRect p;
  p.Left = frame_left + 50;
  p.Right = right_axis ? frame_right - 50 : frame_right - 25;
  p.Top = frame_top + (toolbar_visible ? 30 : 10);
  p.Bottom = frame_bottom - 30;
  p.Height = p.Bottom - p.Top - 1;
  // An even height makes HalfHeight exact; the extra pixel goes to the bottom.
  if (p.Height % 2 != 0) {
    ++p.Bottom;
    ++p.Height;
  }
  p.Width = p.Right - p.Left + 1;
  p.HalfHeight = p.Height / 2;
  return p;
}

TPlotRect LinPlotRect(int width, int height, bool toolbar_row) {
  const int frame_bottom = height - 1;
  TPlotRect p;
  p.Left = 61;
  p.Right = width - 26;
  p.Top = toolbar_row ? 31 : 11;
  p.Bottom = frame_bottom - 35;
  p.Height = p.Bottom - p.Top - 1;
  p.Width = p.Right - p.Left;
  p.HalfHeight = p.Height / 2;
  return p;
}

std::vector<TGridLine> LogGridLines(float xmin, float xmax, const TPlotRect& plot) {
  std::vector<TGridLine> lines;
  // A non-positive xmin or a range that does not ascend (NaN included) yields no lines.
  if (!(xmin > 0.0f) || !(xmax > xmin)) return lines;
  float decade = 1.0f;
  // Candidates are n x 10^k for n 1..9 and k 0..6. For 20..20000 the list runs 20, 30 ... 10000;
  // 20000 is not below xmax, so it ends there.
  for (int k = 0; k <= 6; ++k, decade *= 10.0f) {
    for (int n = 1; n <= 9; ++n) {
      const float v = static_cast<float>(n) * decade;
      if (v < xmin) continue;
      if (!(v < xmax)) return lines;
      const int x = RoundToInt(LogPixel(static_cast<float>(plot.Width), xmax, xmin, v) + plot.Left);
      // A line within two pixels of the right edge ends the list.
      if (std::abs(x - plot.Right) < 2) return lines;
      const bool labelled = (n == 1 && k <= 4) || (k == 4 && n == 2);
      lines.push_back({v, x, labelled});
    }
  }
  return lines;
}

void CurvePolyline(const TCurveRecord& rec, const TPlotRect& plot, const TCurveMapping& map,
                   std::vector<TPixelPoint>& out) {
  out.clear();
  // A log axis needs positive XMin and FirstX, because both enter logarithms.
  if (rec.IsEmpty() || !(map.XMax > map.XMin)) return;
  if (map.XMode == kXLog && !(map.XMin > 0.0f && rec.FirstX > 0.0f)) return;
  const float width = static_cast<float>(plot.Width);
  const int gap = 2 * map.LineWidth;
  // Pixel of point i as an affine function of i: on a log axis ln(x/XMin) grows by the
  // same amount per point, on a linear axis x does.
  float pix0, pix_step;
  if (map.XMode == kXLog) {
    const float k = width / std::log(map.XMax / map.XMin);
    pix0 = LogPixelScaled(k, map.XMin, rec.FirstX);
    // Each point advances ln(LastX/FirstX)/2048 in log space. For a linear axis, FirstX 0, LastX
    // 2048, XMin 0, XMax 1024 and width 512 give 0.5 pixel per point.
    pix_step = k * std::log(rec.LastX / rec.FirstX) / static_cast<float>(kCurvePoints);
  } else {
    pix0 = LinPixel(width, map.XMax, map.XMin, rec.FirstX);
    pix_step =
        (rec.LastX - rec.FirstX) * width / (map.XMax - map.XMin) / static_cast<float>(kCurvePoints);
  }
  const float top = static_cast<float>(plot.Top), bottom = static_cast<float>(plot.Bottom);
  TPixelPoint last{0, 0};
  for (int i = 0; i < kCurvePoints; ++i) {
    const float pf = pix0 + pix_step * static_cast<float>(i);
    // Half a pixel of slack each side keeps points that round onto the edge columns.
    if (!(pf > -0.5f && pf < width + 0.5f)) continue;
    const int pixel = RoundToInt(pf);
    if (pixel < 0 || pixel > plot.Width) continue;
    // Values grow upward, so y falls as the offset value rises.
    float yf = map.TopY - (rec.Points[i] + rec.Offset) * map.PixelsPerUnit;
    if (std::isnan(yf)) continue;
    if (yf < top) yf = top;
    if (yf > bottom) yf = bottom;
    const TPixelPoint p{pixel + plot.Left, RoundToInt(yf)};
    // With line width 1 the gap is 2: a point is kept only if its X or Y differs by more than 2
    // from the last kept one. The first point is compared with (0,0).
    if (std::abs(p.X - last.X) > gap || std::abs(p.Y - last.Y) > gap) {
      out.push_back(p);
      last = p;
    }
  }
}

}  // namespace vorn
