/*
 * Draws one sample buffer against a linear time axis and handles its toolbar, cursor and zoom.
 * RenderCanvas paints through Render and RenderPlot and then records plot_, which the mouse
 * handlers use to turn columns into times. RenderPlot draws the grid, the thinned time labels and
 * the value labels, then the curve in runs coloured by whether each sample lies in the
 * WindowStart..WindowStop range. Toolbar actions change the time range, the Y limits or the window
 * markers, repaint and report each change to the owner with a GraphMessage. State and SetState
 * copy the scalar settings but not the buffer pointer, which the owner must attach again before
 * the next paint.
 */
#include "graph/audio_graph_lin.h"

#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "files/window_messages.h"
#include "graph/model/colour_scheme.h"
#include "graph/model/scaling.h"
#include "graph/raster_lines.h"

namespace vorn {

TAudioGraphLin::TAudioGraphLin(QWidget* owner) : TAudioGraphBase(owner) {
  BuildToolbar();
  ApplyColors();
}

void TAudioGraphLin::BuildToolbar() {
  // The panel starts 61 pixels in, and the three window buttons continue the row after the zoom
  // pair at 144.
  BuildScaleZoomButtons(61);
  window_buttons_[0] =
      MakeButton(panel_, 192, QStringLiteral("Set Start Window"), QStringLiteral("STARTIMPULSO"));
  window_buttons_[1] =
      MakeButton(panel_, 216, QStringLiteral("Set Stop Window"), QStringLiteral("STOPIMPULSO"));
  window_buttons_[2] =
      MakeButton(panel_, 240, QStringLiteral("Init Window"), QStringLiteral("INITIMPULSO"));
  connect(window_buttons_[0], &QToolButton::clicked, this, [this] { SetStartWindow(); });
  connect(window_buttons_[1], &QToolButton::clicked, this, [this] { SetStopWindow(); });
  connect(window_buttons_[2], &QToolButton::clicked, this, [this] { InitWindow(); });
  LayoutToolbar();
}

void TAudioGraphLin::LayoutToolbar() {
  ShowScaleZoomGroups();
  for (QToolButton* b : window_buttons_) b->setVisible(WindowGroup);
}

void TAudioGraphLin::ShowWindowButtons(bool on) {
  WindowGroup = on;
  LayoutToolbar();
  Refresh();
}

void TAudioGraphLin::ApplyColors() {
  ColourPanel(ScreenPalette());
  Refresh();
}

void TAudioGraphLin::Redraw() {
  Refresh();
}

TLinGraphState TAudioGraphLin::State() const {
  TLinGraphState s;
  s.SampleCount = SampleCount;
  s.WindowStart = WindowStart;
  s.WindowStop = WindowStop;
  s.DataTime0 = DataTime0;
  s.DataTime1 = DataTime1;
  s.CurveDrawn = CurveDrawn;
  s.CurvePresent = CurvePresent;
  s.TimeMin = TimeMin;
  s.TimeMax = TimeMax;
  s.YMin = YMin;
  s.YMax = YMax;
  s.YSpan = YSpan;
  s.Zoomed = Zoomed;
  return s;
}

void TAudioGraphLin::SetState(const TLinGraphState& s) {
  SampleData = nullptr;  // the owner re-attaches its buffer
  SampleCount = s.SampleCount;
  WindowStart = s.WindowStart;
  WindowStop = s.WindowStop;
  DataTime0 = s.DataTime0;
  DataTime1 = s.DataTime1;
  // The state stores the flags as numbers, and any nonzero value reads as true.
  CurveDrawn = s.CurveDrawn != 0;
  CurvePresent = s.CurvePresent != 0;
  TimeMin = s.TimeMin;
  TimeMax = s.TimeMax;
  YMin = s.YMin;
  YMax = s.YMax;
  YSpan = s.YSpan;
  Zoomed = s.Zoomed != 0;
  // Drawn at the next paint, by when the owner has attached its buffer again.
  MarkDirty();
}

void TAudioGraphLin::SaveState(const std::filesystem::path& path) const {
  SaveLinGraphState(path, State());
}

void TAudioGraphLin::LoadState(const std::filesystem::path& path) {
  SetState(LoadLinGraphState(path));
}

// ---- drawing ----

bool TAudioGraphLin::HasCurve() const {
  // RenderPlot divides by the sample count and by the time and value spans, and reads the buffer,
  // only after every one of these holds.
  return SampleData != nullptr && SampleCount > 0 && DataTime1 > DataTime0 && TimeMax > TimeMin &&
         YMax > YMin;
}

void TAudioGraphLin::RenderCanvas(QPainter& p) {
  const TGraphPalette pal = ScreenPalette();
  Render(p, width(), height(), pal, true);
  // plot_ is recorded after drawing, from the same sizes Render used, so the mouse handlers map
  // columns with the rectangle just painted.
  plot_ = LinPlotRect(width(), height(), ScaleGroup && ZoomGroup);
  SetPlotSize(plot_.Width, plot_.Height);
  CurvePresent = SampleData != nullptr && SampleCount > 0;
  // CurvePresent only says a buffer is attached. CurveDrawn also needs the control active, a valid
  // curve and a plot at least two pixels each way, and the window buttons check it.
  CurveDrawn = Active && HasCurve() && plot_.Width >= 2 && plot_.Height >= 2;
}

void TAudioGraphLin::Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame) {
  const TPlotRect plot = LinPlotRect(w, h, ScaleGroup && ZoomGroup);
  PaintBackground(p, w, h, pal.Background, with_frame);
  RenderPlot(p, plot, pal);
}

std::vector<TAudioGraphLin::AxisLabel> TAudioGraphLin::TimeAxisLabels(const QFontMetrics& fm,
                                                                      const TPlotRect& plot) const {
  // Ten divisions, so a 0..10 ms axis gives a step of 1 ms, from which DecimalsFor chooses the
  // label precision.
  const float tstep = (TimeMax - TimeMin) / 10.0f;
  const int tdec = DecimalsFor(tstep);
  const int th = fm.height();
  // Labels sit half a text height plus 5 pixels below the plot's bottom edge.
  const int top = plot.Bottom + th / 2 + 5;
  const auto label = [&](const QString& text, int centre) {
    const int w = fm.horizontalAdvance(text);
    return AxisLabel{text, centre, QRect(centre - w / 2, top, w, th)};
  };
  const auto x_of = [&](float division) {
    return RoundToInt(static_cast<float>(plot.Width) / 10.0f * division + plot.Left);
  };
  // Every `stride`-th division labelled, the unit half way between the last two labels.
  const auto labels_every = [&](int stride) {
    std::vector<AxisLabel> out;
    for (int i = 0; i <= 10; i += stride)
      out.push_back(label(FixedLabel(TimeMin + i * tstep, tdec), x_of(static_cast<float>(i))));
    // The unit goes 1.5 strides before the right end. Stride 1 puts it at division 8.5, between
    // the 8 and 9 labels; stride 2 puts it at 7, stride 5 at 2.5, and stride 10 in the middle, at
    // 5.
    const float unit_at = stride < 10 ? 10.0f - 1.5f * stride : 5.0f;
    out.push_back(label(XLabel, plot.Left + RoundToInt(unit_at / 10.0f * plot.Width)));
    return out;
  };
  // The texts keep the room of a character between them.
  const int gap = fm.horizontalAdvance(QLatin1Char('0'));
  // Takes its list by value, so sorting by centre never reorders the caller's list and the unit
  // stays last in it.
  const auto apart = [&](std::vector<AxisLabel> l) {
    std::sort(l.begin(), l.end(),
              [](const AxisLabel& a, const AxisLabel& b) { return a.centre < b.centre; });
    for (std::size_t i = 1; i < l.size(); ++i)
      if (l[i].rect.left() - (l[i - 1].rect.right() + 1) < gap) return false;
    return true;
  };
  // The densest spacing that fits is returned first.
  for (int stride : {1, 2, 5, 10}) {
    std::vector<AxisLabel> l = labels_every(stride);
    if (apart(l)) return l;
  }
  // Too narrow for the unit as well: the ends of the axis, or its start alone.
  std::vector<AxisLabel> ends = labels_every(10);
  // labels_every(10) pushes the start, then the end, then the unit, so the first pop drops the
  // unit and a second pop drops the end label.
  ends.pop_back();
  if (!apart(ends)) ends.pop_back();
  return ends;
}

std::vector<TAudioGraphLin::AxisLabel> TAudioGraphLin::TimeAxisLabels() const {
  return TimeAxisLabels(QFontMetrics(font_), Plot());
}

void TAudioGraphLin::RenderPlot(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) {
  const QFontMetrics fm(p.font());
  const int th = fm.height();
  // The value labels use the room left of the plot (on screen the whole margin).
  const int label_w = plot.Left - 2;
  const QPen solid(pal.Grid, 0);
  const QPen dotted(pal.Grid, 0, Qt::DotLine);

  // Time axis: ten divisions.
  for (int i = 0; i <= 10; ++i) {
    const int x = RoundToInt(static_cast<float>(plot.Width) / 10.0f * i + plot.Left);
    p.setPen(i == 0 || i == 10 ? solid : dotted);
    p.drawLine(x, plot.Top, x, plot.Bottom);
  }
  p.setPen(pal.Text);
  for (const AxisLabel& l : TimeAxisLabels(fm, plot))
    p.drawText(QRect(l.centre - 60, l.rect.top(), 120, th), Qt::AlignHCenter | Qt::AlignTop,
               l.text);

  // Value axis: ten divisions.
  const float ystep = (YMax - YMin) / 10.0f;
  const int ydec = DecimalsFor(ystep);
  for (int i = 0; i <= 10; ++i) {
    const int y = RoundToInt(static_cast<float>(plot.Height) / 10.0f * i + plot.Top);
    p.setPen(i == 0 || i == 10 ? solid : dotted);
    p.drawLine(plot.Left, y, plot.Right, y);
    p.setPen(pal.Text);
    // Values run from YMax on the top row (i 0) down to YMin at i 10.
    p.drawText(QRect(plot.Left - label_w, y - th / 2, label_w - 2, th),
               Qt::AlignRight | Qt::AlignVCenter, FixedLabel(YMax - i * ystep, ydec));
  }
  if (!YLabel.isEmpty()) {
    // The Y unit label takes the value-label column, half a division below the top.
    const int y = RoundToInt(plot.Height * 0.05f + plot.Top);
    p.setPen(pal.Text);
    p.drawText(QRect(plot.Left - label_w, y - th / 2, label_w - 2, th),
               Qt::AlignRight | Qt::AlignVCenter, YLabel);
  }
  p.setPen(solid);
  p.drawLine(plot.Left, plot.Top, plot.Left, plot.Bottom);
  p.drawLine(plot.Right, plot.Top, plot.Right, plot.Bottom);

  // When the curve cannot be drawn, only the grid and labels appear; the scale factors below need
  // every span positive.
  if (!(Active && HasCurve()) || plot.Width < 2 || plot.Height < 2) return;
  // The curve: the analysis window in the main-curve colour, the rest in overlay 1.
  const float ppu = static_cast<float>(plot.Height) / (YMax - YMin);
  // With ppu pixels per value unit, a sample s lands at row top_y - s * ppu, which is Top + (YMax
  // - s) * ppu. So YMax maps to Top and YMin maps to Top + Height.
  const float top_y = YMax * ppu + plot.Top;
  // Milliseconds per sample; sample i is placed at i * dt ms.
  const float dt = (DataTime1 - DataTime0) / static_cast<float>(SampleCount);
  const float px_per_ms = static_cast<float>(plot.Width) / (TimeMax - TimeMin);
  // Rows are kept one pixel inside the frame, so clamped peaks stay visible within the clip.
  const float ylo = plot.Top + 1.0f, yhi = plot.Bottom - 1.0f;
  const QRect plot_area(plot.Left, plot.Top, plot.Width + 1, plot.Height + 1);
  TRasterLines direct(p);
  const bool own_lines = direct.Direct();
  p.save();
  p.setClipRect(plot_area);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The half-pixel shift centres an odd pen width on pixel centres.
  if (pal.LineWidth % 2 == 1) p.translate(0.5, 0.5);
  QPen pen(pal.Curves[1], pal.LineWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  std::vector<QPoint> run;
  bool in_window = false;
  // Strokes the current run in the colour of the side of the window it belongs to, then keeps only
  // its last point. The next run therefore starts where this one ended, and a colour change leaves
  // no gap.
  auto flush = [&] {
    if (run.size() > 1) {
      const QColor& c = in_window ? pal.Curves[0] : pal.Curves[1];
      if (own_lines) {
        // When TRasterLines reports Direct(), it strokes the run itself inside plot_area instead
        // of the painter drawing a polyline.
        direct.AaStroke(run.data(), static_cast<int>(run.size()), c, pal.LineWidth, plot_area);
      } else {
        pen.setColor(c);
        p.setPen(pen);
        p.drawPolyline(run.data(), static_cast<int>(run.size()));
      }
    }
    if (!run.empty()) run.erase(run.begin(), run.end() - 1);
  };
  QPoint pen_at;
  bool have_pen = false;
  // The sample range whose pixels can lie on the plot, with a margin of one each side.
  // Only samples whose pixels can reach the plot, with a margin of a sample each side.
  auto sample_index = [&](float t) {
    const double n = static_cast<double>(SampleCount);
    // Computed in double and clamped to -2..n+2 so a far-off zoom time cannot overflow the int.
    // For example, with dt 0.02 ms and TimeMin 1 ms the index is 50.
    return static_cast<int>(std::floor(std::clamp(static_cast<double>(t) / dt, -2.0, n + 2.0)));
  };
  // first and last reach samples beyond each edge so the line continues out to the frame, and both
  // are clamped onto the buffer.
  const int first = std::clamp(sample_index(TimeMin) - 1, 0, SampleCount - 1);
  const int last = std::clamp(sample_index(TimeMax) + 2, 0, SampleCount - 1);
  for (int i = first; i <= last; ++i) {
    const bool inside = i >= WindowStart && i < WindowStop;
    // Crossing a window marker ends the run in the old colour; the point flush keeps carries over
    // into the new one.
    if (inside != in_window) {
      flush();
      in_window = inside;
    }
    const float pf = (static_cast<float>(i) * dt - TimeMin) * px_per_ms;
    float yf = top_y - SampleData[i] * ppu;
    // NaN samples are skipped without breaking the line, so the next valid sample joins the last
    // drawn one.
    if (std::isnan(yf)) continue;
    yf = std::clamp(yf, ylo, yhi);
    const QPoint pt(RoundToInt(pf) + plot.Left, RoundToInt(yf));
    // A point at or left of the plot's first column, or past its last, ends the run and is kept
    // only as pen_at. The next point on the plot is then joined to it, and the clip cuts the line
    // at the frame.
    if (!(pf > 0.0f) || pf > static_cast<float>(plot.Width - 1)) {
      flush();
      run.clear();
      pen_at = pt;
      have_pen = true;
      continue;
    }
    if (run.empty() && have_pen) run.push_back(pen_at);
    // Consecutive samples on the same pixel add no point, so a run grows only when the pixel
    // changes.
    if (run.empty() || run.back() != pt) run.push_back(pt);
    pen_at = pt;
    have_pen = true;
  }
  flush();
  p.restore();
}

void TAudioGraphLin::PaintOverlay(QPainter& p) {
  const TGraphPalette pal = ScreenPalette();
  // The cursor line and readouts stay hidden while a zoom range is being chosen.
  PaintMarkers(p, pal, !ReadoutSuppressed);
  if (!ReadoutSuppressed) {
    TimeText.Draw(p, font_);
    DistanceText.Draw(p, font_);
    ValueText.Draw(p, font_);
  }
}

// ---- toolbar actions ----

void TAudioGraphLin::ScaleButton(ScaleAction a) {
  // When the owner scales, the limits here stay as they are, and only the message tells it which
  // action was pressed.
  if (!OwnerScaled) {
    TScaleLimits s{YMin, YMax, YSpan};
    ApplyTimeScaleAction(s, a);
    YMin = s.Min;
    YMax = s.Max;
    YSpan = s.Span;
    Refresh();
  }
  emit GraphMessage(WM_GRAPH_SCALE, a);
}

void TAudioGraphLin::ZoomInClicked() {
  // No readouts while a range is being chosen.
  ReadoutSuppressed = ArmZoom();
  update();
}

void TAudioGraphLin::ZoomOutClicked() {
  // Outside a zoom, this also cancels an armed Zoom In and returns to cursor mode with readouts.
  if (!Zoomed) {
    EndZoomDrag();
    ReadoutSuppressed = false;
  }
  TimeMin = DefaultTimeMin;
  TimeMax = DefaultTimeMax;
  Zoomed = false;
  emit GraphMessage(WM_GRAPH_XRANGE, 0);
  Refresh();
  // The cursor keeps its column, and its readouts are recomputed for the new time range.
  if (cursor_shown_) ShowCursor(cursor_x_);
}

void TAudioGraphLin::WindowChanged() {
  Refresh();
  emit GraphMessage(WM_GRAPH_WINDOW, 0);
}

namespace {

int SampleAtCursor(const TAudioGraphLin& g, int cursor_x) {
  const TPlotRect pl = g.Plot();
  // Maps the column to a time, then the time to a sample index by its share of DataTime1. On a
  // 0..10 ms axis 500 pixels wide, column Left + 250 is 5 ms; with DataTime1 10 and 1000 samples,
  // that is index 500.
  const float t = g.TimeMin + (g.TimeMax - g.TimeMin) / static_cast<float>(pl.Width) *
                                  static_cast<float>(std::max(0, cursor_x - pl.Left));
  // Kept inside the data: the owner indexes its own arrays with the window markers.
  return std::clamp(RoundToInt(t / g.DataTime1 * static_cast<float>(g.SampleCount)), 0,
                    std::max(0, g.SampleCount - 1));
}

}  // namespace

void TAudioGraphLin::SetStartWindow() {
  if (!CurveDrawn) return;
  const int i = SampleAtCursor(*this, LastCursorX);
  // A start is accepted only before a non-negative stop marker; otherwise nothing changes and no
  // message goes out.
  if (!(WindowStop >= 0 && i < WindowStop)) return;
  WindowStart = i;
  WindowChanged();
}

void TAudioGraphLin::SetStopWindow() {
  if (!CurveDrawn) return;
  const int i = SampleAtCursor(*this, LastCursorX);
  // A stop is accepted after the start, or whenever the start is negative.
  if (!(WindowStart < 0 || WindowStart < i)) return;
  WindowStop = i;
  WindowChanged();
}

void TAudioGraphLin::InitWindow() {
  if (!CurveDrawn) return;
  WindowStart = 0;
  // Markers are sample indices, running from 0 to the last sample here.
  WindowStop = SampleCount - 1;
  WindowChanged();
}

// ---- mouse ----

float TAudioGraphLin::TimeAt(int x) const {
  // Column Left is TimeMin and column Left + Width is TimeMax, matching where the grid lines are
  // drawn.
  return TimeMin +
         (TimeMax - TimeMin) / static_cast<float>(plot_.Width) * static_cast<float>(x - plot_.Left);
}

void TAudioGraphLin::ShowCursor(int x) {
  cursor_x_ = LastCursorX = x;
  cursor_shown_ = true;
  ReadoutShown = true;
  const float t = TimeAt(x);
  float v = 0;
  if (CurveDrawn && SampleData && SampleCount > 0 && DataTime1 > DataTime0) {
    // Indexes by the time's share of the data span: 2.5 ms in a 10 ms span of 1000 samples is
    // index 250, clamped onto the buffer.
    const int i =
        std::clamp(RoundToInt(t / (DataTime1 - DataTime0) * static_cast<float>(SampleCount)), 0,
                   SampleCount - 1);
    v = SampleData[i];
  }
  TimeText.SetText(FixedLabel(t, 5) + QStringLiteral(" ms"), font_);
  TimeText.ShowAt(x - TimeText.Width / 2, plot_.Bottom + 1);
  // Distance sound travels at 344 m/s in t ms; for example, 5 ms gives 1.72 m.
  DistanceText.SetText(FixedLabel(t / 1000.0f * 344.0f, 5) + QStringLiteral(" m"), font_);
  DistanceText.ShowAt(x - DistanceText.Width / 2, plot_.Bottom + 17);
  // Spans below one switch to thousandths with two decimals, so 0.0123 shows as 12.30.
  ValueText.SetText(YSpan >= 1 ? FixedLabel(v, 3) : FixedLabel(v * 1000.0f, 2), font_);
  // Right-aligned against the plot's left edge and vertically centred on the value's row.
  ValueText.ShowAt(plot_.Left - 1 - ValueText.Width,
                   ValueRow(v, YMax, YMin) - ValueText.Height / 2);
  update();
}

void TAudioGraphLin::HideCursor() {
  cursor_shown_ = false;
  ReadoutShown = false;
  TimeText.Hide();
  DistanceText.Hide();
  ValueText.Hide();
  update();
}

void TAudioGraphLin::LeftButtonDown(QPoint pos) {
  if (!BeginPress(pos)) return;
  if (Mode == kModeZoom) {
    StartZoomDrag(pos.x());
    return;
  }
  // Only presses inside the one-pixel border move the cursor, and a press on the column where the
  // cursor already shows is ignored.
  if (CursorEnabled && pos.x() >= 1 && pos.x() <= width() - 1 && pos.y() >= 1 &&
      pos.y() <= height() - 1 && (pos.x() != LastCursorX || !cursor_shown_))
    ShowCursor(std::clamp(pos.x(), plot_.Left, plot_.Right));
}

void TAudioGraphLin::MouseMoved(QPoint pos) {
  if (!HasPlot()) return;
  // Only drags move the cursor or the zoom end; hovering does nothing.
  if (!ButtonHeld) return;
  if (Mode == kModeZoom) {
    FollowZoomDrag(pos.x());
    return;
  }
  if (CursorEnabled && pos.x() >= 1 && pos.x() <= width() - 1 && pos.y() >= 1 &&
      pos.y() <= height() - 1 && pos.x() != cursor_x_)
    ShowCursor(std::clamp(pos.x(), plot_.Left, plot_.Right));
}

void TAudioGraphLin::LeftButtonUp(QPoint pos) {
  // Cleared before the plot check, so a release without a plot still ends the drag.
  ButtonHeld = false;
  if (!HasPlot()) return;
  if (Mode == kModeZoom && zoom_pressed_) FinishZoom(pos.x());
}

void TAudioGraphLin::FinishZoom(int x) {
  const float end_t = TimeAt(std::clamp(x, plot_.Left, plot_.Right));
  float lo, hi;
  // Drags longer than 1 ms zoom to exactly the dragged range, in either direction.
  if (std::fabs(end_t - zoom_start_) > 1.0f) {
    lo = std::min(zoom_start_, end_t);
    hi = std::max(zoom_start_, end_t);
  } else {
    // Shorter selections open the smallest range, 2 ms, ending at the release.
    hi = end_t;
    lo = end_t - 2.0f;
    // Near zero, the 2 ms range is moved to 0..2 rather than reaching below zero. A release at 1.5
    // ms gives 0..2, and one at 3.4 ms gives 1.4..3.4.
    if (lo < 0.0f) {
      lo = 0.0f;
      hi = 2.0f;
    }
  }
  TimeMin = lo;
  TimeMax = hi;
  // EndZoomDrag returns to cursor mode and releases the Zoom In button before the new range is
  // reported.
  EndZoomDrag();
  Zoomed = true;
  ReadoutSuppressed = false;
  emit GraphMessage(WM_GRAPH_XRANGE, 0);
  Refresh();
  if (cursor_shown_) ShowCursor(cursor_x_);
}

}  // namespace vorn
