/*
 * Base widget for graph panels. It fills its owner's contents rectangle minus its margins, draws
 * the fixed content once into a cached QImage through RenderCanvas, and paints that image plus a
 * PaintOverlay layer on each paint. Refresh rebuilds the cache at once when visible; MarkDirty
 * leaves the rebuild to the next paint, and both schedule a repaint. Mouse, key and wheel events
 * are reduced to calls such as LeftButtonDown, MouseMoved, KeyDown and WheelAction. TAudioText is
 * a small white label box sized from its font.
 */
#include "graph/audio_frame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include "graph/graph_style.h"
#include "graph/raster_lines.h"

namespace vorn {

void TAudioText::SetText(const QString& text, const QFont& font) {
  Text = text;
  const QFontMetrics fm(font);
  // The trailing blank and the 4 extra pixels leave room at the right of the text; Draw adds the
  // same blank.
  Width = fm.horizontalAdvance(text + QLatin1Char(' ')) + 4;
  Height = fm.height() + 2;
}

void TAudioText::ShowAt(int x, int y) {
  X = x;
  Y = y;
  shown_ = true;
}

void TAudioText::Draw(QPainter& p, const QFont& font) const {
  // Nothing is drawn until ShowAt has placed the box.
  if (!shown_) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(X, Y, Width, Height, Qt::white);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(X + 2, Y + 1, Width - 2, Height - 1), Qt::AlignLeft | Qt::AlignTop,
             Text + QLatin1Char(' '));
  p.restore();
}

TAudioFrame::TAudioFrame(QWidget* owner) : QWidget(owner), font_(GraphFont()) {
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(400, 200);
  setVisible(false);
  // Watching the owner lets its resize events place this frame again through eventFilter.
  if (owner) owner->installEventFilter(this);
}

void TAudioFrame::SetMargins(int left, int right, int top, int bottom) {
  margin_left_ = left;
  margin_right_ = right;
  margin_top_ = top;
  margin_bottom_ = bottom;
  Place();
}

void TAudioFrame::Place() {
  QWidget* owner = parentWidget();
  if (!owner) return;
  const QRect r = owner->contentsRect();
  // Width and height stay at least 1 even when the margins exceed the owner's size.
  setGeometry(r.left() + margin_left_, r.top() + margin_top_,
              std::max(1, r.width() - margin_left_ - margin_right_),
              std::max(1, r.height() - margin_top_ - margin_bottom_));
}

bool TAudioFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  // The base result is returned, so the resize still reaches the owner.
  return QWidget::eventFilter(watched, event);
}

void TAudioFrame::Refresh() {
  canvas_dirty_ = true;
  if (isVisible()) RebuildCanvas();
  update();
}

const QImage& TAudioFrame::Canvas() const {
  // Logically const: the canvas is a cache of what the next paint shows.
  if (canvas_dirty_ && isVisible()) const_cast<TAudioFrame*>(this)->RebuildCanvas();
  return canvas_;
}

void TAudioFrame::MarkDirty() {
  canvas_dirty_ = true;
  update();
}

void TAudioFrame::RebuildCanvas() {
  // Drawn at the screen's resolution, so lines and text stay sharp on dense displays.
  const qreal dpr = devicePixelRatioF();
  // A 400 by 200 frame at ratio 2 gets an 800 by 400 pixel image, and the image is reallocated
  // only when the size or ratio has changed.
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  if (canvas_.size() != pixels || canvas_.devicePixelRatio() != dpr) {
    canvas_ = QImage(pixels, QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(dpr);
  }
  QPainter p(&canvas_);
  p.setFont(font_);
  RenderCanvas(p);
  canvas_dirty_ = false;
}

void TAudioFrame::paintEvent(QPaintEvent*) {
  if (!Active) return;
  // The size check catches a resize that arrived before the cached image was rebuilt.
  if (canvas_dirty_ || canvas_.deviceIndependentSize() != QSizeF(size())) RebuildCanvas();
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
  p.setFont(font_);
  // The overlay is drawn on the widget rather than on the canvas, so it is redrawn on every paint
  // without rebuilding the canvas.
  PaintOverlay(p);
}

void TAudioFrame::resizeEvent(QResizeEvent*) {
  Refresh();
}

void TAudioFrame::showEvent(QShowEvent*) {
  Place();
  Refresh();
}

void TAudioFrame::DrawFrame(QPainter& p, const QColor& background) const {
  // Sunken border: shadow and highlight outside, frame and face inside.
  const int w = width(), h = height();
  const QPalette& pal = palette();
  p.fillRect(0, 0, w, h, background);
  TRasterLines lines(p);
  lines.HLine(0, w - 1, 0, pal.color(QPalette::Dark));
  lines.VLine(0, 0, h - 1, pal.color(QPalette::Dark));
  lines.VLine(w - 1, 0, h - 1, pal.color(QPalette::Light));
  lines.HLine(0, w - 1, h - 1, pal.color(QPalette::Light));
  lines.HLine(1, w - 2, 1, pal.color(QPalette::Shadow));
  lines.VLine(1, 1, h - 2, pal.color(QPalette::Shadow));
  lines.VLine(w - 2, 1, h - 2, pal.color(QPalette::Button));
  lines.HLine(1, w - 2, h - 2, pal.color(QPalette::Button));
}

QToolButton* TAudioFrame::MakeButton(QWidget* panel, int x, const QString& hint,
                                     const QString& glyph) {
  auto* b = new QToolButton(panel);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setGeometry(x, 2, 24, 22);
  b->setIconSize(QSize(22, 20));
  b->setToolTip(hint);
  // The glyph name is kept as a property so that ReloadGlyphs can later render the icon again for
  // a dark or light look.
  b->setProperty("glyph", glyph);
  return b;
}

void TAudioFrame::ReloadGlyphs(QWidget* panel, bool dark) {
  for (QToolButton* b : panel->findChildren<QToolButton*>())
    b->setIcon(GraphGlyph(b->property("glyph").toString(), dark));
}

void TAudioFrame::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) LeftButtonDown(e->position().toPoint());
}

void TAudioFrame::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) LeftButtonUp(e->position().toPoint());
}

void TAudioFrame::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) LeftDoubleClick(e->position().toPoint());
}

void TAudioFrame::mouseMoveEvent(QMouseEvent* e) {
  MouseMoved(e->position().toPoint());
}

void TAudioFrame::keyPressEvent(QKeyEvent* e) {
  KeyDown(e);
}

void TAudioFrame::wheelEvent(QWheelEvent* e) {
  e->accept();
  // While a button is held, the wheel event is swallowed without any action.
  if (ButtonHeld) return;
  // Some platforms turn an Alt-modified wheel into a horizontal one.
  const QPoint d = e->angleDelta();
  const int dy = d.y() != 0 ? d.y() : d.x();
  if (dy == 0) return;
  const bool modified =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // The codes are 0 for up and 1 for down without modifiers, and 2 for up and 3 for down with
  // Shift, Control or Alt.
  if (modified)
    WheelAction(dy > 0 ? 2 : 3);
  else
    WheelAction(dy > 0 ? 0 : 1);
}

}  // namespace vorn
