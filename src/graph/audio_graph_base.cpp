/*
 * Gives both graph controls their shared toolbar, marker painting, value-to-row mapping and zoom
 * drag. A zoom drag runs as follows: ArmZoom picks zoom mode when Zoom In is checked, then a press
 * calls BeginPress and StartZoomDrag, FollowZoomDrag runs while the button is held, and
 * EndZoomDrag runs when the subclass finishes. PaintMarkers draws from the zoom fields and from
 * plot_, which the subclass records when it paints.
 */
#include "graph/audio_graph_base.h"

#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "graph/model/colour_scheme.h"
#include "graph/model/scaling.h"

namespace vorn {

TAudioGraphBase::TAudioGraphBase(QWidget* owner) : TAudioFrame(owner) {}

void TAudioGraphBase::BuildScaleZoomButtons(int panel_x) {
  panel_ = new QWidget(this);
  panel_->setAutoFillBackground(true);
  panel_->setGeometry(panel_x, 3, 430, 27);
  const char* const scale_glyphs[4] = {"MORE", "LESS", "EXP", "COMP"};
  const char* const scale_hints[4] = {"Move Curve Up", "Move Curve Down", "Expand Y Scale",
                                      "Compress Y Scale"};
  // The loop index is also the ScaleAction passed on, so the glyph and hint arrays must follow the
  // enum's order. The buttons sit 24 pixels apart, at 0, 24, 48 and 72.
  for (int a = 0; a < 4; ++a) {
    scale_buttons_[a] = MakeButton(panel_, 24 * a, scale_hints[a], scale_glyphs[a]);
    connect(scale_buttons_[a], &QToolButton::clicked, this,
            [this, a] { ScaleButton(static_cast<ScaleAction>(a)); });
  }
  zoom_in_ = MakeButton(panel_, 120, QStringLiteral("Zoom In"), QStringLiteral("ZOOMIN"));
  // Checkable because ArmZoom reads its checked state to choose zoom or cursor mode; EndZoomDrag
  // unchecks it again.
  zoom_in_->setCheckable(true);
  connect(zoom_in_, &QToolButton::clicked, this, [this] { ZoomInClicked(); });
  zoom_out_ = MakeButton(panel_, 144, QStringLiteral("Zoom Out"), QStringLiteral("ZOOMOUT"));
  connect(zoom_out_, &QToolButton::clicked, this, [this] { ZoomOutClicked(); });
}

void TAudioGraphBase::ShowScaleZoomGroups() {
  for (QToolButton* b : scale_buttons_) b->setVisible(ScaleGroup);
  zoom_in_->setVisible(ZoomGroup);
  zoom_out_->setVisible(ZoomGroup);
}

void TAudioGraphBase::ShowScaleButtons(bool on) {
  ScaleGroup = on;
  LayoutToolbar();
  Refresh();
}

void TAudioGraphBase::ShowZoomButtons(bool on) {
  ZoomGroup = on;
  LayoutToolbar();
  Refresh();
}

void TAudioGraphBase::ColourPanel(const TGraphPalette& pal) {
  QPalette pp = panel_->palette();
  pp.setColor(QPalette::Window, pal.Background);
  panel_->setPalette(pp);
  // The glyph variant follows the darkness of the screen palette's background slot, not of pal.
  ReloadGlyphs(panel_, IsDarkColor(ActiveColours().Screen[kSlotBackground]));
}

void TAudioGraphBase::PaintBackground(QPainter& p, int w, int h, const QColor& background,
                                      bool with_frame) {
  p.setRenderHint(QPainter::Antialiasing, false);
  if (with_frame)
    DrawFrame(p, background);
  else
    p.fillRect(0, 0, w, h, background);
}

void TAudioGraphBase::PaintMarkers(QPainter& p, const TGraphPalette& pal, bool cursor) {
  if (cursor && cursor_shown_) {
    p.setPen(QPen(pal.Marker, 0, Qt::DotLine));
    p.drawLine(cursor_x_, plot_.Top, cursor_x_, plot_.Bottom);
  }
  if (Mode == kModeZoom && zoom_pressed_) {
    p.setPen(QPen(pal.Marker, 0));
    p.drawLine(zoom_start_px_, plot_.Top, zoom_start_px_, plot_.Bottom);
    // An end column of 0 means the mouse has not yet moved on the plot during this drag.
    if (zoom_end_px_ != 0) p.drawLine(zoom_end_px_, plot_.Top, zoom_end_px_, plot_.Bottom);
  }
}

int TAudioGraphBase::ValueRow(float v, float max, float min) const {
  float ypix = plot_.Top;
  // Rows grow downwards as v falls. With Top 10, Height 100, max 1 and min -1, a v of 0 gives 10 +
  // 1 * 100 / 2 = 60. An empty or inverted scale leaves the top row.
  if (max > min) ypix = plot_.Top + (max - v) * plot_.Height / (max - min);
  // Written as a negated comparison so that a NaN row also falls back to the top.
  if (!(ypix >= plot_.Top)) ypix = plot_.Top;
  if (ypix > plot_.Bottom) ypix = plot_.Bottom;
  return RoundToInt(ypix);
}

bool TAudioGraphBase::BeginPress(QPoint pos) {
  if (!HasPlot()) return false;
  setFocus(Qt::MouseFocusReason);
  ButtonHeld = true;
  LastPress = pos;
  return true;
}

void TAudioGraphBase::StartZoomDrag(int x) {
  // The column is clamped onto the plot before its axis value is taken, so a press in the margin
  // starts at the nearest edge.
  zoom_start_px_ = std::clamp(x, plot_.Left, plot_.Right);
  zoom_start_ = ZoomStartValue(zoom_start_px_);
  zoom_end_px_ = 0;
  zoom_pressed_ = true;
  update();
}

void TAudioGraphBase::FollowZoomDrag(int x) {
  if (ButtonHeld && zoom_pressed_ && x >= plot_.Left && x <= plot_.Right) {
    zoom_end_px_ = x;
    update();
  }
}

void TAudioGraphBase::EndZoomDrag() {
  zoom_pressed_ = false;
  zoom_end_px_ = 0;
  Mode = kModeCursor;
  zoom_in_->setChecked(false);
}

bool TAudioGraphBase::ArmZoom() {
  zoom_pressed_ = false;
  zoom_end_px_ = 0;
  Mode = zoom_in_->isChecked() ? kModeZoom : kModeCursor;
  return Mode == kModeZoom;
}

}  // namespace vorn
