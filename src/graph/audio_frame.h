#pragma once
// Base of both graph controls: a sunken frame that places itself inside its owner by four
// margins, keeps its drawing in an off-screen canvas (so updates never flicker) and routes
// mouse, key and wheel events to overridable handlers. Also the small readout label.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

class QPainter;
class QToolButton;

namespace vorn {

// A readout label: a white box with the text, shown over the graph until hidden.
class TAudioText {
 public:
  void SetText(const QString& text, const QFont& font);
  void ShowAt(int x, int y);
  void Hide() { shown_ = false; }
  bool Shown() const { return shown_; }
  void Draw(QPainter& p, const QFont& font) const;

  QString Text;
  int Width = 0, Height = 0, X = 0, Y = 0;

 private:
  bool shown_ = false;
};

class TAudioFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TAudioFrame(QWidget* owner);

  // Distances to the owner's client edges; the control fills the rest of the owner.
  void SetMargins(int left, int right, int top, int bottom);

  bool Active = true;
  bool CursorEnabled = true;
  bool ButtonHeld = false;
  int LastCursorX = 0;
  QPoint LastPress;

  // What the control shows, without the cursor, zoom lines and readouts on top. A change
  // still waiting for the next paint is drawn first, so the picture is never stale.
  const QImage& Canvas() const;

 signals:
  // A notification to the owner: WM_GRAPH_POINTS, WM_GRAPH_XRANGE, WM_GRAPH_SCALE or
  // WM_GRAPH_WINDOW with its parameter. Delivered synchronously.
  void GraphMessage(int message, int wparam);

 protected:
  virtual void LeftButtonDown(QPoint) {}
  virtual void LeftButtonUp(QPoint) {}
  virtual void LeftDoubleClick(QPoint) {}
  virtual void MouseMoved(QPoint) {}
  virtual void KeyDown(QKeyEvent*) {}
  // Y-scale action 0..3 of the wheel; the derived graph performs it.
  virtual void WheelAction(int) {}

  // Draws the whole control (frame, axes, curves) into the canvas painter.
  virtual void RenderCanvas(QPainter& p) = 0;
  // Draws what lies over the canvas: cursor, zoom lines, entered points, readouts.
  virtual void PaintOverlay(QPainter&) {}

  // Whether the last paint left room for a plot; a squeezed control ignores the mouse.
  bool HasPlot() const { return plot_width_ > 1 && plot_height_ > 1; }
  void SetPlotSize(int w, int h) {
    plot_width_ = w;
    plot_height_ = h;
  }

  // Renders the canvas again now when the control is visible, else on its next paint.
  void Refresh();
  // Renders the canvas again at the next paint or Canvas() read, whichever comes first.
  void MarkDirty();
  void DrawFrame(QPainter& p, const QColor& background) const;
  QToolButton* MakeButton(QWidget* panel, int x, const QString& hint, const QString& glyph);
  void ReloadGlyphs(QWidget* panel, bool dark);

  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QFont font_;

 private:
  void Place();
  void RebuildCanvas();

  QImage canvas_;
  bool canvas_dirty_ = true;
  int plot_width_ = 0, plot_height_ = 0;
  int margin_left_ = 0, margin_right_ = 0, margin_top_ = 0, margin_bottom_ = 0;
};

}  // namespace vorn
