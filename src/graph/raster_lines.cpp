#include "graph/raster_lines.h"

#include <QImage>
#include <algorithm>

namespace vorn {

TRasterLines::TRasterLines(QPainter& p) : p_(p) {
  QPaintDevice* d = p.device();
  if (d && d->devType() == QInternal::Image && p.transform().isIdentity() && !p.hasClipping()) {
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

}  // namespace vorn
