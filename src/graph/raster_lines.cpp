/*
 * Draws one-pixel grid lines and antialiased polylines. It writes 32-bit pixels directly when the
 * painter targets a plain image, and falls back to QPainter fills otherwise. The constructor
 * decides once, by setting image_, which path every later call takes. Antialiased drawing first
 * calls BeginBlending to fix the clip, base pointer, stride and colour, then sends each pixel
 * through Blend, which enforces that clip. Without image_, BeginBlending fails and the antialiased
 * calls draw nothing.
 */
#include "graph/raster_lines.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vorn {

TRasterLines::TRasterLines(QPainter& p) : p_(p) {
  QPaintDevice* d = p.device();
  // Direct writes bypass the painter's transform and clip, so they are allowed only when neither
  // is in effect and the pixels are 4-byte words.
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
  // A column outside the image draws nothing; rows are clamped to the image instead.
  if (x < 0 || x >= image_->width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image_->height() - 1);
  const QRgb v = c.rgb();
  const qsizetype stride = image_->bytesPerLine() / 4;
  QRgb* px = reinterpret_cast<QRgb*>(image_->bits()) + static_cast<qsizetype>(y0) * stride + x;
  // Dots land on even rows whatever y0 is, so y0 = 3 starts at row 4; y0 is already non-negative,
  // so the remainder is 0 or 1.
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
  // Clamping leaves x0 past x1 when the whole span lies off one side.
  if (x1 < x0) return;
  QRgb* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
  if (!dotted) {
    std::fill(row + x0, row + x1 + 1, c.rgb());
    return;
  }
  // Dots land on even columns: x0 = 5 starts at 6, x0 = 4 at 4.
  for (int x = x0 + (x0 % 2); x <= x1; x += 2) row[x] = c.rgb();
}

bool TRasterLines::BeginBlending(const QColor& c, const QRect& clip) {
  if (!image_) return false;
  const QRect r = clip.intersected(image_->rect());
  if (r.isEmpty()) return false;
  cx0_ = r.left();
  cy0_ = r.top();
  cx1_ = r.right();
  cy1_ = r.bottom();
  bits_ = reinterpret_cast<QRgb*>(image_->bits());
  stride_ = image_->bytesPerLine() / 4;
  colour_ = c.rgb();
  return true;
}

void TRasterLines::AaPolyline(const QPoint* pts, int n, const QColor& c, const QRect& clip) {
  if (n <= 0 || !BeginBlending(c, clip)) return;
  // The first point is blended here; each segment then starts one step past its start, so a shared
  // vertex is not blended twice.
  Blend(pts[0].x(), pts[0].y(), 256);
  for (int k = 1; k < n; ++k) {
    const int x0 = pts[k - 1].x(), y0 = pts[k - 1].y(), x1 = pts[k].x(), y1 = pts[k].y();
    const int dx = x1 - x0, dy = y1 - y0;
    // Wu's line: along the major axis, each step shares its coverage between the two
    // pixels the exact line passes between.
    if (std::abs(dx) >= std::abs(dy)) {
      if (dx == 0) continue;
      const int step = dx > 0 ? 1 : -1;
      // Example: dx = 4, dy = 1 gives g = 16384, so the first step has frac = 64 and splits
      // 192/256 to row y0 and 64/256 to row y0 + 1.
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

void TRasterLines::AaWidePolyline(const QPoint* pts, int n, const QColor& c, int width,
                                  const QRect& clip) {
  if (n <= 0 || !BeginBlending(c, clip)) return;
  // Coverage per pixel of the clip area, the largest any segment gives; the touched
  // pixels are listed so only they are blended and cleared again.
  static thread_local std::vector<std::uint8_t> cover;
  // Reused between calls on a thread; each touched cell is reset to zero after blending, so only a
  // change of clip size needs a fresh assign.
  static thread_local std::vector<int> touched;
  const int cw = cx1_ - cx0_ + 1;
  const std::size_t cells = static_cast<std::size_t>(cw) * (cy1_ - cy0_ + 1);
  if (cover.size() != cells) cover.assign(cells, 0);  // otherwise left all zero below
  touched.clear();
  const float half = width / 2.0f;
  // Even widths straddle the pixel edge the points name; odd widths run through centres.
  const float shift = width % 2 == 0 ? -0.5f : 0.0f;
  const int reach = width / 2 + 2;
  // A pixel farther than half + 0.5 from every segment gets no coverage; squared distances avoid a
  // root for those.
  const float outer2 = (half + 0.5f) * (half + 0.5f);
  auto segment = [&](float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const int x0 = std::max(cx0_, static_cast<int>(std::floor(std::min(ax, bx))) - reach);
    const int x1 = std::min(cx1_, static_cast<int>(std::ceil(std::max(ax, bx))) + reach);
    const int y0 = std::max(cy0_, static_cast<int>(std::floor(std::min(ay, by))) - reach);
    const int y1 = std::min(cy1_, static_cast<int>(std::ceil(std::max(ay, by))) + reach);
    const float rr = half + 0.5f;
    for (int y = y0; y <= y1; ++y) {
      // Only the columns whose pixels can lie within reach of the segment on this row.
      float t0 = 0.0f, t1 = 1.0f;
      if (std::fabs(dy) > 1e-6f) {
        // The parameter range where the segment lies within rr of this row bounds the columns to
        // test; an empty range skips the row.
        const float ta = (y - rr - ay) / dy, tb = (y + rr - ay) / dy;
        t0 = std::max(0.0f, std::min(ta, tb));
        t1 = std::min(1.0f, std::max(ta, tb));
        if (t0 > t1) continue;
      } else if (std::fabs(y - ay) > rr) {
        continue;
      }
      const float xa = ax + t0 * dx, xb = ax + t1 * dx;
      const int xs = std::max(x0, static_cast<int>(std::floor(std::min(xa, xb) - rr)));
      const int xe = std::min(x1, static_cast<int>(std::ceil(std::max(xa, xb) + rr)));
      for (int x = xs; x <= xe; ++x) {
        const float px = x - ax, py = y - ay;
        float t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = px - t * dx, ey = py - t * dy;
        const float d2 = ex * ex + ey * ey;
        if (d2 >= outer2) continue;
        // Coverage falls from full at half - 0.5 to zero at half + 0.5. Example, width 3: half =
        // 1.5, a pixel 1.6 away gets 0.4, stored as 102.
        const float cov = half + 0.5f - std::sqrt(d2);
        const int v = cov >= 1.0f ? 255 : static_cast<int>(cov * 255.0f);
        const int idx = (y - cy0_) * cw + (x - cx0_);
        std::uint8_t& cell = cover[static_cast<std::size_t>(idx)];
        if (cell == 0) touched.push_back(idx);
        // Keeping the largest value from any segment blends a pixel near a joint once, not once
        // per overlapping segment.
        if (v > cell) cell = static_cast<std::uint8_t>(v);
      }
    }
  };
  // A single point is a zero-length segment, drawn as a round dot.
  if (n == 1)
    segment(pts[0].x() + shift, pts[0].y() + shift, pts[0].x() + shift, pts[0].y() + shift);
  for (int k = 1; k < n; ++k)
    segment(pts[k - 1].x() + shift, pts[k - 1].y() + shift, pts[k].x() + shift, pts[k].y() + shift);
  for (int idx : touched) {
    std::uint8_t& cell = cover[static_cast<std::size_t>(idx)];
    // Full coverage 255 becomes 256 so Blend writes the colour exactly.
    Blend(cx0_ + idx % cw, cy0_ + idx / cw, cell == 255 ? 256 : cell);
    cell = 0;
  }
}

}  // namespace vorn
