/*
 * Implements the frequency graph drawn on the frame's off-screen canvas. Range and axis setters
 * only mark the canvas dirty. RenderCanvas copies the working inputs (MainInput and the two limit
 * inputs) into Display slots 0, 6 and 7, but only while the graph is active and its x mode matches
 * the main curve's. It then draws the background, axes and grid, and the cached polylines of every
 * shown record. Mouse handlers act on Mode (cursor, drag zoom or point entry), and toolbar actions
 * change the ranges or overlay slots and report to the owner through GraphMessage.
 */
#include "graph/audio_graph.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "files/window_messages.h"
#include "graph/model/colour_scheme.h"
#include "graph/model/scaling.h"
#include "graph/model/text_curve.h"
#include "graph/overlay_box.h"
#include "graph/raster_lines.h"

namespace vorn {

namespace {

// Glyph names for the five store buttons, indexed k - 1 for overlay k.
const char* const kStoreGlyphs[5] = {"UNO", "DUE", "TRE", "QUATTRO", "CINQUE"};

}  // namespace

TAudioGraph::TAudioGraph(QWidget* owner) : TAudioGraphBase(owner) {
  // Clears records 0 through 5 only (the main curve and the five overlays); the limit records 6
  // and 7 keep their value-initialised state.
  for (int k = 0; k <= 5; ++k) Display[k].Drawn = Display[k].Shown = 0;
  // Must run before ApplyColors, which colours boxes_ and would otherwise touch null pointers.
  BuildToolbar();
  ApplyColors();
}

void TAudioGraph::BuildToolbar() {
  BuildScaleZoomButtons(51);
  for (int k = 1; k <= 5; ++k) {
    // Button k sits 46 px after button k - 1: k = 1 gives 192 and k = 5 gives 376. Its overlay box
    // goes 26 px further right.
    const int x = 192 + 46 * (k - 1);
    store_buttons_[k - 1] =
        MakeButton(panel_, x, QStringLiteral("Store Overlay %1").arg(k), kStoreGlyphs[k - 1]);
    // k is captured by value, so each button stores into its own overlay slot.
    connect(store_buttons_[k - 1], &QToolButton::clicked, this, [this, k] { StoreOverlay(k); });
    auto* box = new TOverlayBox(panel_);
    box->move(x + 26, 7);
    box->setToolTip(QStringLiteral("Display Overlay %1").arg(k));
    // Every box shares one handler, which rereads all five boxes rather than just the clicked one.
    connect(box, &TOverlayBox::clicked, this, [this] { OverlayBoxClicked(); });
    boxes_[k - 1] = box;
  }
  LayoutToolbar();
}

void TAudioGraph::LayoutToolbar() {
  ShowScaleZoomGroups();
  for (int k = 0; k < 5; ++k) {
    // The store buttons and boxes appear and disappear together with the overlay group.
    store_buttons_[k]->setVisible(OverlayGroup);
    boxes_[k]->setVisible(OverlayGroup);
  }
  // The panel is aligned to the plot's left edge, measured as if the toolbar is present.
  const TPlotRect p = FreqPlotRect(width(), height(), RightAxis, true);
  panel_->move(p.Left, 3);
  // With all three groups off the whole panel is hidden.
  panel_->setVisible(OverlayGroup || ScaleGroup || ZoomGroup);
}

void TAudioGraph::ShowOverlayButtons(bool on) {
  OverlayGroup = on;
  LayoutToolbar();
  Refresh();
}

// The range setters only mark the canvas: owners set both ends of a range, then the axes,
// then the curves, and each of those rendering the whole graph at once tripled the cost of
// every measurement pass. The next paint, RedrawCurves or Canvas() draws it once.

void TAudioGraph::SetLeftMin(float v) {
  LeftMin = v;
  // The span is recomputed from both ends. The canvas is marked only when the span is positive, so
  // a min set above the old max waits for the max to follow.
  LeftSpan = LeftMax - LeftMin;
  if (LeftSpan > 0) MarkDirty();
}

void TAudioGraph::SetLeftMax(float v) {
  LeftMax = v;
  LeftSpan = LeftMax - LeftMin;
  if (LeftSpan > 0) MarkDirty();
}

void TAudioGraph::SetRightMin(float v) {
  RightMin = v;
  RightSpan = RightMax - RightMin;
  // Right-scale changes matter for the picture only while the right axis is shown.
  if (RightAxis && RightSpan > 0) MarkDirty();
}

void TAudioGraph::SetRightMax(float v) {
  RightMax = v;
  RightSpan = RightMax - RightMin;
  if (RightAxis && RightSpan > 0) MarkDirty();
}

void TAudioGraph::SetXMin(float v) {
  XMin = v;
  if (XMax > XMin) MarkDirty();
}

void TAudioGraph::SetXMax(float v) {
  XMax = v;
  if (XMax > XMin) MarkDirty();
}

// The plot rectangle depends on RightAxis, so the toolbar position and the canvas both change.
void TAudioGraph::SetRightAxis(bool on) {
  RightAxis = on;
  LayoutToolbar();
  Refresh();
}

void TAudioGraph::SetStepZoom(bool on) {
  StepZoom = on;
  // In step mode zoom-in becomes a plain push button. It is unchecked first so it cannot stay
  // pressed, and an armed drag zoom falls back to the cursor.
  zoom_in_->setChecked(false);
  zoom_in_->setCheckable(!on);
  if (Mode == kModeZoom) Mode = kModeCursor;
}

void TAudioGraph::StartPointEntry() {
  // The cursor readouts go away first. update() only repaints the overlay, since the canvas is
  // unchanged.
  HideCursor();
  Mode = kModePointEntry;
  PointEntryIdle = true;
  EnteredPoints.clear();
  band_shown_ = false;
  update();
}

// Unticks the boxes and hides the overlays, but keeps their stored data and does not repaint.
void TAudioGraph::ClearOverlays() {
  for (int k = 1; k <= 5; ++k) {
    boxes_[k - 1]->setChecked(false);
    Display[k].Shown = 0;
  }
}

void TAudioGraph::RedrawCurves() {
  // Nothing is drawn while inactive, hidden, or while the main curve's x kind differs from XMode.
  if (!Active || !isVisible() || !CurvesApply()) return;
  Refresh();
}

void TAudioGraph::DrawAxes(bool) {
  // The flag is ignored; the whole canvas is redrawn with labels.
  MarkDirty();
}

void TAudioGraph::ApplyColors() {
  const TGraphPalette pal = ScreenPalette();
  QPalette pp = panel_->palette();
  pp.setColor(QPalette::ButtonText, pal.Text);
  panel_->setPalette(pp);
  ColourPanel(pal);
  // Box k (0-based) takes curve colour k + 1, the same colour DrawCurves gives overlay record k +
  // 1; colour 0 belongs to the main curve.
  for (int k = 0; k < 5; ++k) boxes_[k]->SetColours(pal.Curves[k + 1], pal.Grid);
  Refresh();
}

TFreqGraphState TAudioGraph::State() const {
  TFreqGraphState s;
  // The snapshot holds all display records, including the limit curves.
  s.Records = Display;
  s.XMin = XMin;
  s.XMax = XMax;
  s.DefaultXMin = DefaultXMin;
  s.DefaultXMax = DefaultXMax;
  s.LeftMin = LeftMin;
  s.LeftMax = LeftMax;
  s.RightMin = RightMin;
  s.RightMax = RightMax;
  s.LeftSpan = LeftSpan;
  s.RightSpan = RightSpan;
  s.OverlayGroup = OverlayGroup;
  s.ScaleGroup = ScaleGroup;
  s.ZoomGroup = ZoomGroup;
  s.Zoomed = Zoomed;
  return s;
}

void TAudioGraph::SetState(const TFreqGraphState& s) {
  Display = s.Records;
  XMin = s.XMin;
  XMax = s.XMax;
  DefaultXMin = s.DefaultXMin;
  DefaultXMax = s.DefaultXMax;
  LeftMin = s.LeftMin;
  LeftMax = s.LeftMax;
  RightMin = s.RightMin;
  RightMax = s.RightMax;
  LeftSpan = s.LeftSpan;
  RightSpan = s.RightSpan;
  // The groups are stored as integers and turned back into flags.
  OverlayGroup = s.OverlayGroup != 0;
  ScaleGroup = s.ScaleGroup != 0;
  ZoomGroup = s.ZoomGroup != 0;
  Zoomed = s.Zoomed != 0;
  // Without this the next RenderCanvas would overwrite the restored main curve with the old input.
  MainInput = Display[0];
  // The limit curves live in their inputs too, or the next redraw would empty them.
  LimitInput1 = Display[6];
  LimitInput2 = Display[7];
  // Boxes are ticked to match the restored Shown flags.
  for (int k = 1; k <= 5; ++k) boxes_[k - 1]->setChecked(Display[k].Shown != 0);
  LayoutToolbar();
  Refresh();
}

bool TAudioGraph::ImportTextCurve(const std::filesystem::path& path) {
  // The unit code of the previous import is handed to the reader.
  std::optional<TCurveRecord> r = ReadTextCurve(path, ImportRecord.UnitCode);
  if (!r) return false;
  ImportRecord = *r;
  return true;
}

void TAudioGraph::SaveState(const std::filesystem::path& path) const {
  SaveFreqGraphState(path, State());
}

void TAudioGraph::LoadState(const std::filesystem::path& path) {
  SetState(LoadFreqGraphState(path));
}

// ---- drawing ----

void TAudioGraph::RenderCanvas(QPainter& p) {
  // When the x modes differ, the records keep their old data but are all marked not drawn below.
  const bool curves = Active && CurvesApply();
  if (curves) {
    Display[0] = MainInput;
    Display[6] = LimitInput1;
    Display[7] = LimitInput2;
  }
  const TGraphPalette pal = ScreenPalette();
  Render(p, width(), height(), pal, true);
  // Kept for mouse mapping. It uses the same arguments as Render, so it matches the rectangle just
  // drawn.
  plot_ = FreqPlotRect(width(), height(), RightAxis, OverlayGroup || ScaleGroup || ZoomGroup);
  SetPlotSize(plot_.Width, plot_.Height);
  // Drawn is (curves && Shown), recomputed for every record on each render.
  for (TCurveRecord& r : Display) r.Drawn = curves && r.Shown ? 1 : 0;
  // The inputs carry the same Drawn flag, so the next copy into Display keeps it.
  MainInput.Drawn = Display[0].Drawn;
  LimitInput1.Drawn = Display[6].Drawn;
  LimitInput2.Drawn = Display[7].Drawn;
}

void TAudioGraph::Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame) {
  // Used for the screen and for pages; with_frame decides whether the frame is drawn.
  const TPlotRect plot = FreqPlotRect(w, h, RightAxis, OverlayGroup || ScaleGroup || ZoomGroup);
  PaintBackground(p, w, h, pal.Background, with_frame);
  RenderPlot(p, plot, pal);
}

void TAudioGraph::PreparePage() {
  // A page shows the curves the screen would show after its next paint.
  if (Active && CurvesApply()) {
    Display[0] = MainInput;
    Display[6] = LimitInput1;
    Display[7] = LimitInput2;
  }
}

void TAudioGraph::RenderPlot(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) {
  p.setRenderHint(QPainter::TextAntialiasing, true);
  TRasterLines lines(p);
  // The left plot edge is drawn here; the right edge is drawn at the end of DrawXAxis.
  lines.VLine(plot.Left, plot.Top, plot.Bottom, pal.Grid);
  DrawXAxis(p, plot, pal, true);  // closes with the line at the plot's right edge
  DrawYAxis(p, plot, pal);
  if (Active && CurvesApply()) {
    UpdatePolylines(plot, pal.LineWidth);
    DrawCurves(p, pal, pal.LineWidth);
  }
}

void TAudioGraph::DrawXAxis(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal,
                            bool labels) {
  const QFontMetrics fm(p.font());
  // Labels start half a text height plus 2 px below the plot bottom.
  const int label_top = plot.Bottom + fm.height() / 2 + 2;
  TRasterLines lines(p);
  p.setPen(pal.Text);
  auto label = [&](int x, const QString& text) {
    DrawLabel(p, fm, x, label_top, text, Qt::AlignHCenter);
  };
  if (XMode == kXLog) {
    for (const TGridLine& g : LogGridLines(XMin, XMax, plot)) {
      lines.VLine(g.X, plot.Top, plot.Bottom, pal.Grid);
      // A label too close to the start would run into the start's own label.
      if (labels && g.Labelled && g.X > plot.Left + 12)
        label(g.X, QString::fromStdString(FormatFrequency(g.Value)));
    }
    if (labels) {
      // The start label is always drawn, which is why the grid labels leave it 12 px.
      label(plot.Left, QString::fromStdString(FormatFrequency(XMin)));
      // On a log axis the unit is left-aligned at 92 % of the width; the linear axis centres it at
      // 85 %.
      DrawLabel(p, fm, plot.Left + RoundToInt(0.92f * plot.Width), label_top, XLabel,
                Qt::AlignLeft);
    }
  } else {
    // Ten divisions: with XMin 0 and XMax 1000 the step is 100, lines and labels run 0..900, and
    // XMax gets its own label at the right edge.
    const float step = (XMax - XMin) / 10.0f;
    const int decimals = DecimalsFor(step);
    for (int i = 0; i < 10; ++i) {
      const int x = RoundToInt(static_cast<float>(plot.Width) / 10.0f * i + plot.Left);
      lines.VLine(x, plot.Top, plot.Bottom, pal.Grid);
      if (labels) label(x, FixedLabel(XMin + i * step, decimals));
    }
    if (labels) {
      label(plot.Right, FixedLabel(XMax, decimals));
      label(plot.Left + RoundToInt(0.85f * plot.Width), XLabel);
    }
  }
  lines.VLine(plot.Right, plot.Top, plot.Bottom, pal.Grid);
}

void TAudioGraph::DrawYAxis(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) {
  const QFontMetrics fm(p.font());
  const int half_th = fm.height() / 2;
  // The scale used by the main curve is labelled in the main curve's colour, the other in text
  // colour.
  const bool main_right = MainInput.Axis != 0;
  auto scale_labels = [&](float max, float span, const QString& unit, bool right) {
    // Six labels from max down over five divisions: LeftMax 100 with span 100 gives 100, 80, 60,
    // 40, 20, 0.
    const float division = span / 5.0f;
    const int decimals = ScaleLabelDecimals(division);
    p.setPen(right == main_right ? pal.Curves[0] : pal.Text);
    const int x = right ? plot.Right + 5 : plot.Left - 5;
    const Qt::Alignment align = right ? Qt::AlignLeft : Qt::AlignRight;
    for (int i = 0; i <= 5; ++i) {
      const int y = RoundToInt(static_cast<float>(plot.Height) / 5.0f * i + plot.Top);
      DrawLabel(p, fm, x, y - half_th, FixedLabel(max - i * division, decimals), align);
    }
    // The unit sits half a division below the top, between the first two labels.
    const int yu = RoundToInt(static_cast<float>(plot.Height) / 5.0f * 0.5f + plot.Top);
    DrawLabel(p, fm, x, yu - half_th, unit, align);
  };
  scale_labels(LeftMax, LeftSpan, LeftLabel, false);
  if (RightAxis) scale_labels(RightMax, RightSpan, RightLabel, true);

  TRasterLines lines(p);
  // 51 rows. Every tenth row (six rows) is a full grid line matching a label, the others get a 3
  // px tick at the left, and every row gets a 2 px tick at the right edge.
  for (int i = 0; i <= 50; ++i) {
    const int y = RoundToInt(static_cast<float>(plot.Height) / 50.0f * i + plot.Top);
    if (i % 10 == 0)
      lines.HLine(plot.Left, plot.Right, y, pal.Grid);
    else
      lines.HLine(plot.Left, plot.Left + 2, y, pal.Grid);
    lines.HLine(plot.Right - 1, plot.Right, y, pal.Grid);
  }
}

void TAudioGraph::UpdatePolylines(const TPlotRect& plot, int line_width) {
  const float ph = static_cast<float>(plot.Height);
  // Computed up front; a scale with no span fails the check below, so its factor never reaches a
  // curve.
  const float left_ppu = ph / (LeftMax - LeftMin);
  const float right_ppu = ph / (RightMax - RightMin);
  for (int r = 0; r < kDisplayRecords; ++r) {
    const TCurveRecord& rec = Display[r];
    TPolylineSource& src = polyline_sources_[r];
    const bool right = rec.Axis != 0;
    // A curve of a scale that is off or has no span has nowhere to go.
    if (!rec.Shown || (right ? !(RightAxis && RightMax > RightMin) : !(LeftMax > LeftMin))) {
      polylines_[r].clear();
      src.Valid = false;
      continue;
    }
    const float ppu = right ? right_ppu : left_ppu;
    // With 0..100 over 200 rows, ppu is 2 and top_y is plot.Top + 200, the row value 0 falls on
    // when rows grow downward by ppu per unit.
    const float top_y = (right ? RightMax : LeftMax) * ppu + plot.Top;
    const TCurveMapping map{XMode, XMin, XMax, top_y, ppu, line_width};
    // NaN never compares equal, so a record holding one is simply traced every time.
    if (src.Valid && src.Plot == plot && src.Map == map && src.FirstX == rec.FirstX &&
        src.LastX == rec.LastX && src.Offset == rec.Offset && src.Points == rec.Points)
      continue;
    // Traced only when something changed. The source is then recorded for the next comparison.
    CurvePolyline(rec, plot, map, polylines_[r]);
    src.Valid = true;
    src.Plot = plot;
    src.Map = map;
    src.FirstX = rec.FirstX;
    src.LastX = rec.LastX;
    src.Offset = rec.Offset;
    src.Points = rec.Points;
  }
}

void TAudioGraph::DrawCurves(QPainter& p, const TGraphPalette& pal, int line_width) {
  TRasterLines direct(p);
  // When the raster helper can stroke directly, QPainter is bypassed for the curves.
  const bool own_lines = direct.Direct();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // Centre odd-width lines on the pixel rows and columns, so flat parts stay crisp.
  if (line_width % 2 == 1) p.translate(0.5, 0.5);
  std::vector<QPoint> pts;
  std::vector<QLine> segments;
  // Overlays and limits first, so the main curve stays on top where they cross.
  for (int r : {1, 2, 3, 4, 5, 6, 7, 0}) {
    const auto& line = polylines_[r];
    if (line.empty()) continue;
    // Points in the middle of a straight run add nothing to the picture.
    pts.clear();
    for (const TPixelPoint& q : line) {
      const QPoint pt(q.X, q.Y);
      const std::size_t n = pts.size();
      if (n >= 2) {
        const QPoint a = pts[n - 1] - pts[n - 2], b = pt - pts[n - 1];
        // A zero cross product with a positive dot product means the same direction, so the middle
        // point is dropped. For (0,0), (1,1), (2,2), the last point replaces (1,1). A reversal has
        // a negative dot product, so spikes survive.
        if (a.x() * b.y() == a.y() * b.x() && a.x() * b.x() + a.y() * b.y() > 0) {
          pts[n - 1] = pt;
          continue;
        }
      }
      pts.push_back(pt);
    }
    if (own_lines) {
      // A rectangle large enough that nothing is clipped.
      const QRect everywhere(0, 0, 1 << 20, 1 << 20);
      direct.AaStroke(pts.data(), static_cast<int>(pts.size()), pal.Curves[r], line_width,
                      everywhere);
      continue;
    }
    QPen pen(pal.Curves[r], line_width);
    // A one-point curve would draw nothing as a polyline.
    if (pts.size() == 1) {
      p.setPen(pen);
      p.drawPoint(pts[0]);
    } else if (line_width == 1) {
      p.setPen(pen);
      p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    } else {
      // Wide lines as separate segments with square ends: stroking a long polyline as one
      // outline costs a hundred times more and looks the same.
      pen.setCapStyle(Qt::SquareCap);
      p.setPen(pen);
      segments.clear();
      for (std::size_t i = 1; i < pts.size(); ++i) segments.emplace_back(pts[i - 1], pts[i]);
      p.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
  }
  p.restore();
}

void TAudioGraph::PaintOverlay(QPainter& p) {
  const TGraphPalette pal = ScreenPalette();
  PaintMarkers(p, pal, true);
  if (Mode == kModePointEntry && !EnteredPoints.empty()) {
    const QColor magenta(0xFF, 0x00, 0xFF);
    std::vector<QPoint> pts;
    // Points are stored relative to the plot and turned back into control coordinates here.
    for (const auto& e : EnteredPoints) pts.emplace_back(e[0] + plot_.Left, e[1] + plot_.Top);
    p.setPen(QPen(magenta, 0));
    for (const QPoint& q : pts) {
      // Each point is a 9 px cross.
      p.drawLine(q.x() - 4, q.y(), q.x() + 4, q.y());
      p.drawLine(q.x(), q.y() - 4, q.x(), q.y() + 4);
    }
    p.setPen(QPen(magenta, 0, Qt::DotLine));
    if (pts.size() > 1) p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    // The band runs from the last entered point to the mouse.
    if (band_shown_) p.drawLine(pts.back(), band_to_);
  }
  XText.Draw(p, font_);
  YText.Draw(p, font_);
  SpareText.Draw(p, font_);
}

// ---- toolbar actions ----

void TAudioGraph::ScaleButton(ScaleAction a) {
  // Scale actions act on the main curve's axis. If that is the right axis and it is off, nothing
  // changes but the refresh and the message still happen.
  if (MainInput.Axis == 0) {
    TScaleLimits s{LeftMin, LeftMax, LeftSpan};
    // Ohm curves get their own left-scale rule.
    ApplyLeftScaleAction(s, a, MainInput.UnitCode == kUnitOhm);
    LeftMin = s.Min;
    LeftMax = s.Max;
    LeftSpan = s.Span;
  } else if (RightAxis) {
    TScaleLimits s{RightMin, RightMax, RightSpan};
    ApplyRightScaleAction(s, a);
    RightMin = s.Min;
    RightMax = s.Max;
    RightSpan = s.Span;
  }
  Refresh();
  emit GraphMessage(WM_GRAPH_SCALE, a);
}

void TAudioGraph::StoreOverlay(int k) {
  // Storing needs a drawn main curve; an out-of-range slot is ignored.
  if (k < 1 || k > 5 || !Display[0].Drawn) return;
  Display[k] = Display[0];
  Display[k].Shown = 1;
  boxes_[k - 1]->setChecked(true);
  RedrawCurves();
}

void TAudioGraph::OverlayBoxClicked() {
  for (int k = 1; k <= 5; ++k) {
    TOverlayBox* box = boxes_[k - 1];
    // Without a main curve on screen, or with nothing stored, a box cannot stay ticked.
    if (!Display[0].Drawn || Display[k].IsEmpty()) box->setChecked(false);
    Display[k].Shown = box->isChecked() ? 1 : 0;
  }
  RedrawCurves();
}

void TAudioGraph::ZoomInClicked() {
  if (StepZoom) {
    // Steps XMax down; the step is refused when it would not stay above XMin.
    const float v = PrevStep125(XMax);
    if (!(v > XMin)) return;
    XMax = v;
    emit GraphMessage(WM_GRAPH_XRANGE, 0);
    Refresh();
    return;
  }
  HideCursor();
  ArmZoom();
  update();
}

void TAudioGraph::ZoomOutClicked() {
  if (StepZoom) {
    XMax = NextStep125(XMax);
    emit GraphMessage(WM_GRAPH_XRANGE, 0);
    Refresh();
    return;
  }
  // Not zoomed: any armed or running drag is ended. The range is then reset only if it differs
  // from the defaults.
  if (!Zoomed) {
    EndZoomDrag();
    update();
  }
  if (XMin == DefaultXMin && XMax == DefaultXMax) return;
  XMin = DefaultXMin;
  XMax = DefaultXMax;
  Zoomed = false;
  emit GraphMessage(WM_GRAPH_XRANGE, 0);
  Refresh();
}

// ---- mouse and keys ----

float TAudioGraph::XValueAt(int x) const {
  // f is the fraction across the plot. With 20..20000 on a log axis, f = 0.5 gives 20 *
  // sqrt(1000), about 632.5.
  const float f = static_cast<float>(x - plot_.Left) / static_cast<float>(plot_.Width);
  if (XMode == kXLog) return XMin * std::pow(XMax / XMin, f);
  return XMin + (XMax - XMin) * f;
}

int TAudioGraph::PixelOfX(float v) const {
  const float w = static_cast<float>(plot_.Width);
  return RoundToInt((XMode == kXLog ? LogPixel(w, XMax, XMin, v) : LinPixel(w, XMax, XMin, v)) +
                    plot_.Left);
}

void TAudioGraph::ShowCursor(int x) {
  // The cursor is clamped to the plot, so readouts never leave it.
  x = std::clamp(x, plot_.Left, plot_.Right);
  cursor_x_ = LastCursorX = x;
  cursor_shown_ = true;
  const float xv = XValueAt(x);
  float yv = 0;
  const TCurveRecord& m = MainInput;
  const bool on_screen = Display[0].Drawn && m.Shown;
  // A y readout needs a drawn main curve and an x inside that curve's range; otherwise it shows 0.
  if (on_screen && xv >= m.FirstX && xv <= m.LastX) {
    // c is the point index of xv within the curve's own x range.
    const float c = m.XKind == kXLog ? LogPixel(kCurvePoints, m.LastX, m.FirstX, xv)
                                     : LinPixel(kCurvePoints, m.LastX, m.FirstX, xv);
    // With a plot 512 px wide, half is 2, so points c-2..c+2 are searched. The maximum is taken,
    // so a narrow peak between columns still shows.
    const float half = 1024.0f / static_cast<float>(plot_.Width);
    const int lo = std::clamp(RoundToInt(c - half), 0, kCurvePoints - 1);
    const int hi = std::clamp(RoundToInt(c + half), 0, kCurvePoints - 1);
    yv = m.Points[lo];
    for (int i = lo + 1; i <= hi; ++i) yv = std::max(yv, m.Points[i]);
  }
  XText.SetText(FixedLabel(xv, 2), font_);
  XText.ShowAt(x - XText.Width / 2, plot_.Bottom + 5);
  YText.SetText(FixedLabel(yv, 2), font_);
  const bool right = m.Axis != 0 && RightAxis;
  const float max = right ? RightMax : LeftMax, min = right ? RightMin : LeftMin;
  // The y readout is centred on the row of the value plus the curve's offset, on the axis the
  // curve uses.
  const int yc = ValueRow(yv + m.Offset, max, min) - YText.Height / 2;
  YText.ShowAt(right ? plot_.Right + 1 : plot_.Left - 1 - YText.Width, yc);
  update();
}

void TAudioGraph::HideCursor() {
  // Returns early so a hidden cursor causes no repaint.
  if (!cursor_shown_) return;
  cursor_shown_ = false;
  XText.Hide();
  YText.Hide();
  update();
}

float TAudioGraph::ZoomStartValue(int px) const {
  const float v = XValueAt(px);
  if (XMode != kXLog) return v;
  const float r = RoundDownStep(v);
  // A log start rounded down to a step; it falls back to the raw value when rounding gives 0 or
  // less.
  return r > 0 ? r : v;  // never a start of 0 on a log axis
}

void TAudioGraph::LeftButtonDown(QPoint pos) {
  // The press is handled only when BeginPress accepts it.
  if (!BeginPress(pos)) return;
  switch (Mode) {
    case kModeCursor:
      if (CursorEnabled && pos.x() >= 1 && pos.x() <= width() - 1 && pos.y() >= plot_.Top &&
          pos.y() <= height() - 1)
        ShowCursor(pos.x());
      break;
    case kModeZoom:
      StartZoomDrag(pos.x());
      break;
    case kModePointEntry:
      if (PointEntryIdle) {
        EnteredPoints.clear();
        PointEntryIdle = false;
      }
      // At 101 points further clicks are ignored but still repaint.
      if (static_cast<int>(EnteredPoints.size()) < kMaxEntryPoints)
        EnteredPoints.push_back({static_cast<std::int16_t>(pos.x() - plot_.Left),
                                 static_cast<std::int16_t>(pos.y() - plot_.Top)});
      band_shown_ = false;
      update();
      break;
  }
}

void TAudioGraph::MouseMoved(QPoint pos) {
  if (!HasPlot()) return;
  switch (Mode) {
    case kModeCursor:
      // The cursor follows only while the button is held. Leaving the area, with 15 px side
      // margins and 10 px at the bottom, hides it and releases the hold.
      if (!ButtonHeld) return;
      if (pos.x() < 1 + 15 || pos.x() > width() - 1 - 15 || pos.y() < plot_.Top ||
          pos.y() > height() - 1 - 10) {
        HideCursor();
        ButtonHeld = false;
      } else if (pos.x() != cursor_x_ || !cursor_shown_) {
        ShowCursor(pos.x());
      }
      break;
    case kModeZoom:
      FollowZoomDrag(pos.x());
      break;
    case kModePointEntry:
      if (!PointEntryIdle && !EnteredPoints.empty()) {
        band_to_ = pos;
        band_shown_ = true;
        update();
      }
      break;
  }
}

void TAudioGraph::LeftButtonUp(QPoint pos) {
  ButtonHeld = false;
  if (!HasPlot()) return;
  if (Mode == kModeCursor) HideCursor();
  // Only a zoom whose press was taken is finished.
  if (Mode == kModeZoom && zoom_pressed_) FinishZoom(pos.x());
}

void TAudioGraph::LeftDoubleClick(QPoint) {
  if (Mode == kModePointEntry)
    FinishPointEntry();
  else
    HideCursor();
}

void TAudioGraph::FinishZoom(int x) {
  // The end is clamped to the plot. A forward drag rounds the end up on a log axis and caps it at
  // DefaultXMax; a backward drag swaps the ends.
  const int px = std::clamp(x, plot_.Left, plot_.Right);
  float end = XValueAt(px);
  float lo, hi;
  if (end > zoom_start_) {
    if (XMode == kXLog) end = RoundUpStep(end);
    end = std::min(end, DefaultXMax);
    lo = zoom_start_;
    hi = end;
  } else {
    lo = XMode == kXLog ? RoundUpStep(end) : end;
    hi = zoom_start_;
  }
  EndZoomDrag();
  // A selection that collapses to one value (or to nothing on a log axis) keeps the range.
  const bool usable = lo < hi && (XMode != kXLog || lo > 0);
  if (usable) {
    XMin = lo;
    XMax = hi;
    Zoomed = true;
    emit GraphMessage(WM_GRAPH_XRANGE, 0);
  }
  // Refreshes even for an unusable selection, to clear the drag lines.
  Refresh();
}

void TAudioGraph::FinishPointEntry() {
  Mode = kModeCursor;
  PointEntryIdle = true;
  band_shown_ = false;
  // Sent before the clear, so the owner can read EnteredPoints while handling it.
  emit GraphMessage(WM_GRAPH_POINTS, 0);
  EnteredPoints.clear();
  update();
}

void TAudioGraph::KeyDown(QKeyEvent* e) {
  // Only Ctrl alone counts; other modifier bits are masked out before the comparison.
  const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods != Qt::ControlModifier) return;
  if (e->key() == Qt::Key_C) {
    // The clipboard is shared, so a curve copied in one graph can be pasted into another.
    CurveClipboard() = MainInput;
  } else if (e->key() == Qt::Key_V) {
    // Nothing copied yet: keep the curve the graph shows.
    if (CurveClipboard().IsEmpty()) return;
    MainInput = CurveClipboard();
    RedrawCurves();
  }
}

}  // namespace vorn
