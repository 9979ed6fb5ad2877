#pragma once
// Axis-parallel one-pixel lines for grids and frames. On an RGB32 image with no transform
// they are written straight into the pixels (a vertical line through QPainter costs one
// span per row); on any other device they go through the painter.

#include <QColor>
#include <QPainter>

namespace vorn {

class TRasterLines {
 public:
  explicit TRasterLines(QPainter& p);
  // Inclusive ends; a dotted line sets every second pixel.
  void VLine(int x, int y0, int y1, const QColor& c, bool dotted = false);
  void HLine(int x0, int x1, int y, const QColor& c, bool dotted = false);

 private:
  QPainter& p_;
  QImage* image_ = nullptr;
};

}  // namespace vorn
