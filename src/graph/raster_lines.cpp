#include "graph/raster_lines.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace vorn {

TRasterLines::TRasterLines(QPainter& p) : p_(p) {
  QPaintDevice* d = p.device();
  if (d && d->devType() == QInternal::Image && p.deviceTransform().isIdentity() &&
      !p.hasClipping()) {
    auto* img = static_cast<QImage*>(d);
    if (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
        img->format() == QImage::Format_ARGB32_Premultiplied)
      image_ = img;
  }
}

void TRasterLines::VLine(int x, int y0, int y1, const QColor& c, bool dotted) {
  if (y1 < y0) std::swap(y0, y1);
  const int step = dotted ? 2 : 1;
  if (!image_) {
    if (dotted)
      for (int y = y0; y <= y1; y += 2) p_.fillRect(x, y, 1, 1, c);
    else
      p_.fillRect(x, y0, 1, y1 - y0 + 1, c);
    return;
  }
  if (x < 0 || x >= image_->width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image_->height() - 1);
  const QRgb v = c.rgb();
  const qsizetype stride = image_->bytesPerLine() / 4;
  QRgb* px = reinterpret_cast<QRgb*>(image_->bits()) + static_cast<qsizetype>(y0) * stride + x;
  if (dotted && (y0 % 2) != 0) {
    ++y0;
    px += stride;
  }
  for (int y = y0; y <= y1; y += step, px += step * stride) *px = v;
}

void TRasterLines::HLine(int x0, int x1, int y, const QColor& c, bool dotted) {
  if (x1 < x0) std::swap(x0, x1);
  if (!image_) {
    if (dotted)
      for (int x = x0; x <= x1; x += 2) p_.fillRect(x, y, 1, 1, c);
    else
      p_.fillRect(x0, y, x1 - x0 + 1, 1, c);
    return;
  }
  if (y < 0 || y >= image_->height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, image_->width() - 1);
  if (x1 < x0) return;
  QRgb* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
  if (!dotted) {
    std::fill(row + x0, row + x1 + 1, c.rgb());
    return;
  }
  for (int x = x0 + (x0 % 2); x <= x1; x += 2) row[x] = c.rgb();
}

void TRasterLines::AaPolyline(const QPoint* pts, int n, const QColor& c, const QRect& clip) {
  if (!image_ || n <= 0) return;
  const QRect r = clip.intersected(image_->rect());
  cx0_ = r.left();
  cy0_ = r.top();
  cx1_ = r.right();
  cy1_ = r.bottom();
  bits_ = reinterpret_cast<QRgb*>(image_->bits());
  stride_ = image_->bytesPerLine() / 4;
  colour_ = c.rgb();
  Blend(pts[0].x(), pts[0].y(), 256);
  for (int k = 1; k < n; ++k) {
    const int x0 = pts[k - 1].x(), y0 = pts[k - 1].y(), x1 = pts[k].x(), y1 = pts[k].y();
    const int dx = x1 - x0, dy = y1 - y0;
    // Wu's line: along the major axis, each step shares its coverage between the two
    // pixels the exact line passes between.
    if (std::abs(dx) >= std::abs(dy)) {
      if (dx == 0) continue;
      const int step = dx > 0 ? 1 : -1;
      const int g = (dy * 65536) / std::abs(dx);  // 16.16 fixed point per step
      int yf = y0 * 65536;
      for (int x = x0 + step; x != x1 + step; x += step) {
        yf += g;
        const int yi = yf >> 16;
        const int frac = (yf & 0xFFFF) >> 8;  // 0..255
        Blend(x, yi, 256 - frac);
        Blend(x, yi + 1, frac);
      }
    } else {
      const int step = dy > 0 ? 1 : -1;
      const int g = (dx * 65536) / std::abs(dy);
      int xf = x0 * 65536;
      for (int y = y0 + step; y != y1 + step; y += step) {
        xf += g;
        const int xi = xf >> 16;
        const int frac = (xf & 0xFFFF) >> 8;
        Blend(xi, y, 256 - frac);
        Blend(xi + 1, y, frac);
      }
    }
  }
}

}  // namespace vorn
