#pragma once
// TWtfMainForm: the waterfall window. A toolbar, the three-dimensional picture drawn into
// an off-screen bitmap and a status bar with the file name and the mode text or the
// marker's read-out. "Go" computes the waterfall of the impulse the MLS or the Log Sweep
// window holds (the one active last), or of a file set; the curve set and settings are
// process-wide and outlive the window.

#include <QImage>
#include <QWidget>
#include <string>

#include "graph/page_output.h"
#include "ui/technique_window.h"
#include "waterfall/ui/wtf_painter.h"
#include "waterfall/waterfall_geometry.h"

class QLabel;
class QStatusBar;
class QToolButton;

namespace vorn {

class TWtfMainForm : public MeasurementWindow {
  Q_OBJECT
 public:
  explicit TWtfMainForm(QWidget* parent = nullptr);
  ~TWtfMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::Waterfall; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void ExportPicture(const PictureExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void SetComment(const std::string& text) override;
  void MoveCurve(bool up) override;  // the marker keys of the main window
  void ApplyColors() override;
  void SetCompactLayout(bool on) override;
  std::vector<AnalysisCommand> AnalysisCommands() override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override { return false; }

  // Toolbar handlers.
  void GoButtonClick();
  void SettButtonClick();
  void RangeDownButtonClick();  // "Expand Waterfall"
  void RangeUpButtonClick();    // "Compress Waterfall"
  void MarkerButtonClick(bool on);
  void UpMarkerButtonClick();
  void DownMarkerButtonClick();

  // "Go" enabled as the mode and the MLS and Log Sweep windows allow.
  void UpdateGo();

  // State shown (tests, screenshots).
  QToolButton* Button(const QString& name) const;
  QString StatusFileText() const;
  QString StatusInfoText() const;
  const QImage& Picture() const { return picture_; }
  const WaterfallGeometry& Geometry() const { return geometry_; }
  bool MarkerShown() const { return marker_shown_; }
  WaterfallMarker Marker() const { return marker_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildToolbar();
  // The curve set as shown, without the marker (the window's bitmap and its pages).
  WaterfallPicture ShownPicture() const;
  // The picture as a printed or exported page with the window's texts.
  PagePainter Page() const;
  void Redraw();
  void RefreshStatus();
  void MarkerOff();
  void SetSpan(int span);

  QWidget* toolbar_ = nullptr;
  QWidget* plot_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_info_ = nullptr;
  QLabel* status_origin_ = nullptr;
  QImage picture_;
  WaterfallGeometry geometry_;
  WaterfallMarker marker_;
  bool marker_shown_ = false;
  bool enlarging_ = false;
};

}  // namespace vorn
