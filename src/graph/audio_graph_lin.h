#pragma once
// The time graph: one sampled signal owned by the window (impulse, step, Schroeder decay,
// ETC) on a linear time axis in milliseconds, with its analysis window drawn in the main
// curve colour, a toolbar for the Y scale, zoom and window markers, and cursor readouts of
// time, distance and value.

#include <QRect>
#include <QString>
#include <array>
#include <filesystem>
#include <vector>

#include "graph/audio_graph_base.h"
#include "graph/graph_style.h"
#include "graph/model/geometry.h"
#include "graph/model/graph_state.h"

class QFontMetrics;
class QToolButton;

namespace vorn {

class TAudioGraphLin : public TAudioGraphBase {
  Q_OBJECT
 public:
  explicit TAudioGraphLin(QWidget* owner);

  void ShowWindowButtons(bool on);

  void ApplyColors();
  // Draws axes and curve again.
  void Redraw();

  void SaveState(const std::filesystem::path& path) const;
  // Throws FileError (and changes nothing) when the file is not a time graph state. The
  // sample buffer is not part of the state: the owner attaches its own afterwards.
  void LoadState(const std::filesystem::path& path);
  TLinGraphState State() const;
  void SetState(const TLinGraphState& s);

  void Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame) override;
  void RenderPlot(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) override;

  void ZoomInClicked() override;
  void ZoomOutClicked() override;
  void SetStartWindow();
  void SetStopWindow();
  void InitWindow();

  float TimeAt(int x) const;

  // A label of the time axis: its text, the x its text is centred on and the rectangle its
  // characters take.
  struct AxisLabel {
    QString text;
    int centre = 0;
    QRect rect;
  };
  // The time axis's labels on `plot` in the font of `fm`: the values of the ten divisions,
  // thinned to every 2nd, 5th or 10th division when a narrower plot has no room for them
  // all, and the unit (XLabel) between the last two of them; on a plot too narrow even for
  // that, the two ends without the unit, or the start alone.
  std::vector<AxisLabel> TimeAxisLabels(const QFontMetrics& fm, const TPlotRect& plot) const;
  // The labels as the control draws them on screen (its font, its last plot).
  std::vector<AxisLabel> TimeAxisLabels() const;

  const float* SampleData = nullptr;  // the owner's buffer; never owned here
  int SampleCount = 0;
  int WindowStart = 0, WindowStop = 0;
  float DataTime0 = 0, DataTime1 = 0;
  float TimeMin = 0, TimeMax = 10, DefaultTimeMin = 0, DefaultTimeMax = 10;
  float YMin = -1, YMax = 1, YSpan = 2;
  QString YLabel, XLabel = QStringLiteral("ms");
  bool WindowGroup = true;
  bool OwnerScaled = false;
  bool ReadoutSuppressed = false, ReadoutShown = false;
  bool CurveDrawn = false, CurvePresent = false;

  TAudioText TimeText, DistanceText, ValueText, SpareText;

  QToolButton* WindowButton(int i) const { return window_buttons_[i]; }

 protected:
  void LeftButtonDown(QPoint pos) override;
  void LeftButtonUp(QPoint pos) override;
  void MouseMoved(QPoint pos) override;
  void RenderCanvas(QPainter& p) override;
  void PaintOverlay(QPainter& p) override;

 private:
  void BuildToolbar();
  void LayoutToolbar() override;
  void ScaleButton(ScaleAction a) override;
  float ZoomStartValue(int px) const override { return TimeAt(px); }
  bool HasCurve() const;
  void ShowCursor(int x);
  void HideCursor();
  void FinishZoom(int x);
  void WindowChanged();

  std::array<QToolButton*, 3> window_buttons_{};
};

}  // namespace vorn
