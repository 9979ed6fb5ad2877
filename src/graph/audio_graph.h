#pragma once
// The frequency graph: up to eight curves of 2048 points (main curve, five overlays, two
// limit curves) on a log or linear x axis, a left value scale and an optional right one,
// with a toolbar for the Y scale, zoom and overlays, a cursor with readouts, the curve
// clipboard and point entry.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "graph/audio_graph_base.h"
#include "graph/graph_style.h"
#include "graph/model/curve_record.h"
#include "graph/model/geometry.h"
#include "graph/model/graph_state.h"
#include "graph/model/scale_actions.h"

class QToolButton;

namespace vorn {

class TOverlayBox;

class TAudioGraph : public TAudioGraphBase {
  Q_OBJECT
 public:
  enum GraphMode : int { kModeCursor = 0, kModeZoom = 1, kModePointEntry = 2 };
  static constexpr int kMaxEntryPoints = 101;

  explicit TAudioGraph(QWidget* owner);

  void ShowOverlayButtons(bool on);

  void SetLeftMin(float v);
  void SetLeftMax(float v);
  void SetRightMin(float v);
  void SetRightMax(float v);
  void SetXMin(float v);
  void SetXMax(float v);
  void SetRightAxis(bool on);
  void SetStepZoom(bool on);
  void StartPointEntry();

  void ClearOverlays();
  // Copies the working inputs into the display records and draws every shown curve.
  void RedrawCurves();
  // Draws the axes and grid again (the labels always come along) with the curves, at the
  // next paint or RedrawCurves.
  void DrawAxes(bool with_labels);
  // Takes colours, glyphs and line width from the applied colour scheme and repaints.
  void ApplyColors();

  // Reads a reference curve from a text file into ImportRecord. False, with ImportRecord
  // as it was, when the file cannot be read or holds no usable curve.
  bool ImportTextCurve(const std::filesystem::path& path);

  void SaveState(const std::filesystem::path& path) const;
  // Throws FileError (and changes nothing) when the file is not a frequency graph state.
  void LoadState(const std::filesystem::path& path);
  TFreqGraphState State() const;
  void SetState(const TFreqGraphState& s);

  void Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame) override;
  void RenderPlot(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) override;

  // Toolbar actions, also reachable through the toolbar buttons.
  void StoreOverlay(int k);
  void OverlayBoxClicked();
  void ZoomInClicked() override;
  void ZoomOutClicked() override;

  // x value under pixel column x of the control.
  float XValueAt(int x) const;
  // Pixel column of x value v.
  int PixelOfX(float v) const;

  float XMin = 20, XMax = 20000, DefaultXMin = 20, DefaultXMax = 20000;
  float LeftMin = 0, LeftMax = 100, RightMin = -180, RightMax = 180;
  float LeftSpan = 100, RightSpan = 360;
  QString LeftLabel = QStringLiteral("dBV"), RightLabel = QStringLiteral("Deg"),
          XLabel = QStringLiteral("Hz");
  bool OverlayGroup = true;
  bool RightAxis = false, StepZoom = false;
  int XMode = kXLog;
  bool PointEntryIdle = true;

  std::array<TCurveRecord, kDisplayRecords> Display{};
  TCurveRecord MainInput, LimitInput1, LimitInput2, ImportRecord;

  // Entered points as (x - plot left, y - plot top); readable during WM_GRAPH_POINTS.
  std::vector<std::array<std::int16_t, 2>> EnteredPoints;

  TAudioText XText, YText, SpareText;

  QToolButton* StoreButton(int k) const { return store_buttons_[k - 1]; }
  TOverlayBox* OverlayBox(int k) const { return boxes_[k - 1]; }
  QWidget* Toolbar() const { return panel_; }

 protected:
  void LeftButtonDown(QPoint pos) override;
  void LeftButtonUp(QPoint pos) override;
  void LeftDoubleClick(QPoint pos) override;
  void MouseMoved(QPoint pos) override;
  void KeyDown(QKeyEvent* e) override;
  void RenderCanvas(QPainter& p) override;
  void PaintOverlay(QPainter& p) override;

 private:
  void BuildToolbar();
  void LayoutToolbar() override;
  void ScaleButton(ScaleAction a) override;
  float ZoomStartValue(int px) const override;
  void PreparePage() override;
  bool WidePageRight() const override { return !RightAxis; }
  bool CurvesApply() const { return XMode == MainInput.XKind; }
  void UpdatePolylines(const TPlotRect& plot, int line_width);
  void DrawXAxis(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal, bool labels);
  void DrawYAxis(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal);
  void DrawCurves(QPainter& p, const TGraphPalette& pal, int line_width);
  void ShowCursor(int x);
  void HideCursor();
  void FinishZoom(int x);
  void FinishPointEntry();

  std::array<std::vector<TPixelPoint>, kDisplayRecords> polylines_;
  // What each polyline was traced from: a measurement pass changes the main curve only,
  // so the overlays and limits that still map the same are not traced again.
  struct TPolylineSource {
    bool Valid = false;
    TPlotRect Plot;
    TCurveMapping Map;
    float FirstX = 0, LastX = 0, Offset = 0;
    std::array<float, kCurvePoints> Points{};
  };
  std::array<TPolylineSource, kDisplayRecords> polyline_sources_{};
  QPoint band_to_;
  bool band_shown_ = false;

  std::array<QToolButton*, 5> store_buttons_{};
  std::array<TOverlayBox*, 5> boxes_{};
};

}  // namespace vorn
