#pragma once
// The time graph: one sampled signal owned by the window (impulse, step, Schroeder decay,
// ETC) on a linear time axis in milliseconds, with its analysis window drawn in the main
// curve colour, a toolbar for the Y scale, zoom and window markers, and cursor readouts of
// time, distance and value.

#include <array>
#include <filesystem>

#include "graph/audio_frame.h"
#include "graph/graph_style.h"
#include "graph/model/geometry.h"
#include "graph/model/graph_state.h"
#include "graph/model/scale_actions.h"

class QToolButton;

namespace vorn {

class TAudioGraphLin : public TAudioFrame {
  Q_OBJECT
 public:
  enum GraphMode : int { kModeCursor = 0, kModeZoom = 1 };

  explicit TAudioGraphLin(QWidget* owner);

  void ShowScaleButtons(bool on);
  void ShowZoomButtons(bool on);
  void ShowWindowButtons(bool on);

  void MoveCurveUp() { ScaleButton(kMoveCurveUp); }
  void MoveCurveDown() { ScaleButton(kMoveCurveDown); }
  void ExpandScale() { ScaleButton(kExpandScale); }
  void CompressScale() { ScaleButton(kCompressScale); }
  void ApplyColors();
  // Draws axes and curve again.
  void Redraw();

  void SaveState(const std::filesystem::path& path) const;
  // Throws FileError (and changes nothing) when the file is not a time graph state. The
  // sample buffer is not part of the state: the owner attaches its own afterwards.
  void LoadState(const std::filesystem::path& path);
  TLinGraphState State() const;
  void SetState(const TLinGraphState& s);

  void Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame);

  void ZoomInClicked();
  void ZoomOutClicked();
  void SetStartWindow();
  void SetStopWindow();
  void InitWindow();

  float TimeAt(int x) const;
  TPlotRect Plot() const { return plot_; }

  const float* SampleData = nullptr;  // the owner's buffer; never owned here
  int SampleCount = 0;
  int WindowStart = 0, WindowStop = 0;
  float DataTime0 = 0, DataTime1 = 0;
  float TimeMin = 0, TimeMax = 10, DefaultTimeMin = 0, DefaultTimeMax = 10;
  float YMin = -1, YMax = 1, YSpan = 2;
  QString YLabel, XLabel = QStringLiteral("ms");
  bool ScaleGroup = true, ZoomGroup = true, WindowGroup = true;
  bool Zoomed = false, OwnerScaled = false;
  int Mode = kModeCursor;
  bool ReadoutSuppressed = false, ReadoutShown = false;
  bool CurveDrawn = false, CurvePresent = false;

  TAudioText TimeText, DistanceText, ValueText, SpareText;

  QToolButton* ScaleToolButton(int action) const { return scale_buttons_[action]; }
  QToolButton* ZoomInButton() const { return zoom_in_; }
  QToolButton* ZoomOutButton() const { return zoom_out_; }
  QToolButton* WindowButton(int i) const { return window_buttons_[i]; }
  bool CursorShown() const { return cursor_shown_; }

 protected:
  void LeftButtonDown(QPoint pos) override;
  void LeftButtonUp(QPoint pos) override;
  void MouseMoved(QPoint pos) override;
  void WheelAction(int action) override { ScaleButton(static_cast<ScaleAction>(action)); }
  void RenderCanvas(QPainter& p) override;
  void PaintOverlay(QPainter& p) override;

 private:
  void BuildToolbar();
  void LayoutToolbar();
  void ScaleButton(ScaleAction a);
  bool HasCurve() const;
  void ShowCursor(int x);
  void HideCursor();
  void FinishZoom(int x);
  void WindowChanged();

  TPlotRect plot_;
  bool cursor_shown_ = false;
  int cursor_x_ = 0;
  bool zoom_pressed_ = false;
  float zoom_start_ = 0;
  int zoom_start_px_ = 0, zoom_end_px_ = 0;

  QWidget* panel_ = nullptr;
  std::array<QToolButton*, 4> scale_buttons_{};
  QToolButton* zoom_in_ = nullptr;
  QToolButton* zoom_out_ = nullptr;
  std::array<QToolButton*, 3> window_buttons_{};
};

}  // namespace vorn
