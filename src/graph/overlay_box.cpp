/*
 * A checkable 16 x 16 button without focus that paints itself: a box in the fill colour inside a
 * border, and a tick when checked.
 */
#include "graph/overlay_box.h"

#include <QPainter>

namespace vorn {

TOverlayBox::TOverlayBox(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(16, 16);
}

void TOverlayBox::SetColours(const QColor& fill, const QColor& border) {
  fill_ = fill;
  border_ = border;
  // update() schedules a repaint so the new colours show.
  update();
}

void TOverlayBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The fill stays inside the border, which drawRect with a 1-pixel pen puts on the outer pixels
  // 0..15.
  p.fillRect(1, 1, 14, 14, fill_);
  p.setPen(border_);
  p.drawRect(0, 0, 15, 15);
  if (!isChecked()) return;
  // The tick contrasts with the overlay's own colour.
  const bool dark_fill = fill_.lightness() < 128;
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(dark_fill ? Qt::white : Qt::black, 2.2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  const QPointF tick[] = {{3.5, 8.0}, {6.5, 11.5}, {12.5, 4.0}};
  p.drawPolyline(tick, 3);
}

}  // namespace vorn
