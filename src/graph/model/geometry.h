#pragma once
// Where things go inside a graph control: the plot rectangle, the grid lines of the x axis
// and the pixel polylines of curve records. Pure integer geometry, shared by the screen
// widgets, page rendering and tests.

#include <string>
#include <vector>

#include "graph/model/curve_record.h"

namespace vorn {

struct TPlotRect {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  int Width = 0, Height = 0, HalfHeight = 0;
  friend bool operator==(const TPlotRect&, const TPlotRect&) = default;
};

// Frequency graph of a control width x height (the inner frame is inset by one pixel).
TPlotRect FreqPlotRect(int width, int height, bool right_axis, bool toolbar_visible);
// Time graph; the toolbar row is kept when both the Y-scale and the zoom groups show.
TPlotRect LinPlotRect(int width, int height, bool toolbar_row);

struct TGridLine {
  float Value = 0;
  int X = 0;
  bool Labelled = false;  // 1, 10, 100, 1k, 10k and 20k carry a frequency label
};

// Vertical grid lines of a log frequency axis from xmin to xmax (the closing line at the
// plot's right edge is not included).
std::vector<TGridLine> LogGridLines(float xmin, float xmax, const TPlotRect& plot);

struct TPixelPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPixelPoint&, const TPixelPoint&) = default;
};

// How a record's points map to pixels on one value scale.
struct TCurveMapping {
  int XMode = kXLog;
  float XMin = 0, XMax = 0;
  float TopY = 0;           // pixel y of the scale's value 0 plus its top offset
  float PixelsPerUnit = 0;  // plot height / span
  int LineWidth = 1;
  friend bool operator==(const TCurveMapping&, const TCurveMapping&) = default;
};

// The reduced polyline of one record: points outside the x range are skipped, y is clamped
// to the plot, and a point joins only when it moves more than twice the line width from
// the last one kept. Non-finite values are skipped.
void CurvePolyline(const TCurveRecord& rec, const TPlotRect& plot, const TCurveMapping& map,
                   std::vector<TPixelPoint>& out);

}  // namespace vorn
