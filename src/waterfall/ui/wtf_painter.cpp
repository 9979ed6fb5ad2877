/*
 * Paints the waterfall through one routine that serves the window's bitmap and the printed or
 * exported page. PaintWaterfall draws the axes box and scales, then fills each slice's polygon in
 * the background colour from the farthest slice to the nearest, so nearer slices cover farther
 * ones. DrawWaterfall adds the window's sunken frame and the marker around that routine.
 * PaintWaterfallPage places the same drawing inside a page frame, clipped to its plot area. Slice
 * polygons come from SlicePolygon, whose last two points close the shape down to the base.
 */
#include "waterfall/ui/wtf_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "graph/page_output.h"

namespace vorn {
namespace {

void DrawAxes(QPainter& p, const WaterfallGeometry& g, const TWtfSettings& w,
              const TGraphPalette& c) {
  const QFontMetrics fm(p.font());
  p.setPen(QPen(c.Grid, 1));
  p.setBrush(Qt::NoBrush);
  const int m = g.M;
  // The outline is the box in oblique view: the front bottom edge, a diagonal back to the right,
  // the right and top edges, and a diagonal forward to the left, closing where it started.
  const QPoint outline[] = {{g.x0, g.yb}, {g.x1 - m * g.dx, g.yb}, {g.x1, g.yb - m * g.dy},
                            {g.x1, g.yt}, {g.x0 + m * g.dx, g.yt}, {g.x0, g.yt + m * g.dy},
                            {g.x0, g.yb}};
  p.drawPolyline(outline, 7);

  p.setPen(QPen(c.Text, 1));
  for (const AxisTick& t : LevelTicks(g, w)) {
    p.drawLine(t.x - 5, t.y, t.x, t.y);
    DrawLabel(p, fm, t.x - 8, t.y - fm.height() / 2, QString::fromStdString(t.label),
              Qt::AlignRight);
  }
  DrawLabel(p, fm, g.x0 - 8 - fm.horizontalAdvance("-100 "), g.yb - g.Hf + g.Hf / 8, "dB",
            Qt::AlignRight);

  const std::vector<AxisTick> depth = DepthTicks(g, w);
  for (const AxisTick& t : depth) {
    p.drawLine(t.x, t.y, t.x + 5, t.y);
    DrawLabel(p, fm, t.x + 8, t.y - fm.height() / 2, QString::fromStdString(t.label),
              Qt::AlignLeft);
  }
  if (!depth.empty()) {
    // The middle depth tick also carries SetMiddle, one text line under its own label.
    const AxisTick& mid = depth[depth.size() / 2];
    DrawLabel(p, fm, mid.x + 8, mid.y + fm.height() / 2, QString::fromStdString(w.SetMiddle),
              Qt::AlignLeft);
  }

  for (const AxisTick& t : FrequencyTicks(g, w)) {
    p.drawLine(t.x, t.y, t.x, t.y + 5);
    if (!t.label.empty())
      DrawLabel(p, fm, t.x, t.y + 7, QString::fromStdString(t.label), Qt::AlignHCenter);
  }
  // "Hz" goes at the 1800 Hz position, and only when that position lies within the frequency width
  // Wf.
  const int hz = FrequencyOffset(g, 1800.0, w.StartFreq, w.StopFreq);
  if (hz >= 0 && hz <= g.Wf) DrawLabel(p, fm, g.x0 + hz, g.yb + 7, "Hz", Qt::AlignHCenter);
}

// The base line again under every stretch of the slice that lies above its base.
void RedrawBase(QPainter& p, const std::vector<SlicePoint>& pts, int base, QColor colour) {
  p.setPen(QPen(colour, 1));
  // Callers pass at least 3 points, so n is at least 1.
  const std::size_t n = pts.size() - 2;  // without the closing points
  std::size_t i = 0;
  while (i < n) {
    if (pts[i].y >= base) {
      ++i;
      continue;
    }
    const std::size_t from = i;
    while (i < n && pts[i].y < base) ++i;
    p.drawLine(pts[from].x, base, pts[i - 1].x, base);
  }
}

QPolygon ToPolygon(const std::vector<SlicePoint>& pts, std::size_t count) {
  QPolygon poly(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) poly.setPoint(static_cast<int>(i), pts[i].x, pts[i].y);
  return poly;
}

double LowestValid(const WaterfallPicture& pic, int a) {
  // A slice with no entry has a lowest valid frequency of 0, so all its points are drawn.
  return a < static_cast<int>(pic.lowest_valid.size()) ? pic.lowest_valid[a] : 0.0;
}

}  // namespace

void PaintWaterfall(QPainter& p, const WaterfallGeometry& g, const WaterfallPicture& pic,
                    const TGraphPalette& c) {
  const TWtfSettings& w = pic.settings;
  DrawAxes(p, g, w, c);
  if (!pic.curves || pic.curves->empty()) return;
  const std::vector<TCurveRecord>& curves = *pic.curves;
  // Slices are limited both by the geometry's depth M and by the number of curves. For example, M
  // = 30 with 11 curves draws slices 10 down to 0.
  const int m = std::min<int>(g.M, static_cast<int>(curves.size()) - 1);
  const QColor curve = c.Curves[0];
  for (int a = m; a >= 0; --a) {
    const std::vector<SlicePoint> pts = SlicePolygon(g, curves[a], a, w, LowestValid(pic, a));
    if (pts.size() < 3) continue;
    p.setPen(QPen(curve, c.LineWidth));
    p.setBrush(c.Background);
    p.drawPolygon(ToPolygon(pts, pts.size()));
    // The nearest slice's base is drawn in the background colour and the others' in the grid
    // colour.
    RedrawBase(p, pts, g.yb - a * g.dy, a == 0 ? c.Background : c.Grid);
  }
}

void PaintWaterfallPage(QPainter& p, int w, int h, const TPageTexts& texts,
                        const TGraphPalette& pal, const WaterfallPicture& pic) {
  PaintPageAround(p, w, h, texts, pal, false, [&](QPainter& painter, const TPlotRect& plot) {
    // The plot starts one line lower, clear of the brand box in the frame's corner.
    const int line = QFontMetrics(painter.font()).height();
    const WaterfallGeometry g =
        GeometryInFrame(plot.Left, plot.Top + line, plot.Right, plot.Bottom, pic.settings.Spectra);
    painter.save();
    // The clip keeps slices and labels inside the page's plot area, and save/restore keeps the
    // clip from affecting the page drawing that follows.
    painter.setClipRect(QRect(QPoint(plot.Left, plot.Top), QPoint(plot.Right, plot.Bottom)));
    PaintWaterfall(painter, g, pic, pal);
    painter.restore();
  });
}

void DrawWaterfall(QImage& image, const WaterfallGeometry& g, const WaterfallPicture& pic,
                   const TGraphPalette& c, QColor face) {
  QPainter p(&image);
  p.setFont(GraphFont());
  p.fillRect(image.rect(), face);
  const QRect frame(QPoint(g.L, g.T), QPoint(g.R, g.B));
  p.fillRect(frame, c.Background);
  // Dark top and left edges with light bottom and right edges make the frame look sunken into the
  // face colour.
  p.setPen(face.darker(160));
  p.drawLine(frame.topLeft(), frame.topRight());
  p.drawLine(frame.topLeft(), frame.bottomLeft());
  p.setPen(face.lighter(160));
  p.drawLine(frame.bottomLeft(), frame.bottomRight());
  p.drawLine(frame.topRight(), frame.bottomRight());

  PaintWaterfall(p, g, pic, c);
  if (!pic.curves || pic.curves->empty() || !pic.marker) return;
  const TWtfSettings& w = pic.settings;
  const std::vector<TCurveRecord>& curves = *pic.curves;
  const int m = std::min<int>(g.M, static_cast<int>(curves.size()) - 1);
  const QColor curve = c.Curves[0];
  const WaterfallMarker mk = *pic.marker;
  // A marker on a slice that is not drawn shows nothing.
  if (mk.s < 0 || mk.s > m) return;
  // The marked slice and the marker line in XOR, so they show on any colour.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setBrush(Qt::NoBrush);
  const std::vector<SlicePoint> pts =
      SlicePolygon(g, curves[mk.s], mk.s, w, LowestValid(pic, mk.s));
  if (pts.size() >= 3) {
    // The pen is the curve colour XORed with the marker colour, so XORing it over the drawn curve
    // gives the marker colour exactly. The polyline leaves out the two closing points, so only the
    // curve is traced.
    p.setPen(QPen(QColor::fromRgb(curve.rgb() ^ c.Marker.rgb()), c.LineWidth));
    p.drawPolyline(ToPolygon(pts, pts.size() - 2));
  }
  const double f = MarkerFrequency(g, w, mk.p);
  const TCurveRecord& cr = curves[mk.s];
  // The curve's points are spaced logarithmically from FirstX to LastX. For example, f = FirstX
  // gives 0 and f = LastX gives kCurvePoints, which the clamp brings to the last point. A
  // non-finite result, such as from a frequency of 0 or less, falls back to point 0.
  const double x = kCurvePoints * std::log(f / cr.FirstX) / std::log(double(cr.LastX) / cr.FirstX);
  const int i =
      std::clamp(static_cast<int>(std::nearbyint(std::isfinite(x) ? x : 0.0)), 0, kCurvePoints - 1);
  // Below the slice's lowest valid frequency, the marker stops at the slice's base, just as the
  // slice is drawn there.
  const int top = f < LowestValid(pic, mk.s) ? g.yb - mk.s * g.dy
                                             : SliceY(g, mk.s, cr.Points[i], w.ZTop, w.ZSpan);
  const int xs = g.x0 + mk.p + mk.s * g.dx, ys = g.yb - mk.s * g.dy;
  p.setPen(QPen(QColor::fromRgb(c.Marker.rgb() ^ c.Background.rgb()), 1));
  // The marker runs along the depth diagonal from the front base to the marked slice's base, then
  // straight up to the curve. Its pen is the marker colour XORed with the background, so it shows
  // as the marker colour on the background.
  p.drawLine(g.x0 + mk.p, g.yb, xs, ys);
  p.drawLine(xs, ys, xs, top);
}

}  // namespace vorn
