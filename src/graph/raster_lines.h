#pragma once
// Axis-parallel one-pixel lines for grids and frames. On an RGB32 image with no transform
// they are written straight into the pixels (a vertical line through QPainter costs one
// span per row); on any other device they go through the painter.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace vorn {

class TRasterLines {
 public:
  explicit TRasterLines(QPainter& p);
  // Inclusive ends; a dotted line sets every second pixel.
  void VLine(int x, int y0, int y1, const QColor& c, bool dotted = false);
  void HLine(int x0, int x1, int y, const QColor& c, bool dotted = false);

  // True when lines go straight into an image's pixels.
  bool Direct() const { return image_ != nullptr; }
  // A one-pixel antialiased polyline through the pixel centres of `pts`, limited to `clip`.
  // Only for Direct() targets: the painter's own thin-line rasteriser is several times
  // slower and leaves the joints of straight runs half covered.
  void AaPolyline(const QPoint* pts, int n, const QColor& c, const QRect& clip);
  // A wide antialiased polyline (`width` pixels, round joints), each pixel's coverage taken
  // from its distance to the nearest segment so joints blend once. Direct() targets only.
  void AaWidePolyline(const QPoint* pts, int n, const QColor& c, int width, const QRect& clip);
  // The one-pixel polyline for width 1, the wide one otherwise. Direct() targets only.
  void AaStroke(const QPoint* pts, int n, const QColor& c, int width, const QRect& clip) {
    if (width == 1)
      AaPolyline(pts, n, c, clip);
    else
      AaWidePolyline(pts, n, c, width, clip);
  }

 private:
  // Sets the clip (within the image) and colour of the blends that follow; false when
  // nothing could be drawn.
  bool BeginBlending(const QColor& c, const QRect& clip);
  void Blend(int x, int y, int alpha) {  // alpha 0..256 of colour_
    if (x < cx0_ || x > cx1_ || y < cy0_ || y > cy1_ || alpha <= 0) return;
    QRgb* px = bits_ + static_cast<qsizetype>(y) * stride_ + x;
    if (alpha >= 256) {
      *px = colour_;
      return;
    }
    const QRgb d = *px;
    auto mix = [alpha](int dc, int sc) { return dc + (((sc - dc) * alpha) >> 8); };
    *px = qRgb(mix(qRed(d), qRed(colour_)), mix(qGreen(d), qGreen(colour_)),
               mix(qBlue(d), qBlue(colour_)));
  }

  QPainter& p_;
  QRgb* bits_ = nullptr;
  qsizetype stride_ = 0;
  int cx0_ = 0, cy0_ = 0, cx1_ = -1, cy1_ = -1;
  QRgb colour_ = 0;
  QImage* image_ = nullptr;
};

}  // namespace vorn
