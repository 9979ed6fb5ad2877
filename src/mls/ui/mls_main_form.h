#pragma once
// TMlsMainForm: the MLS measurement window. A toolbar, a log-frequency graph and a time
// graph in the same place (one visible at a time) and a two-panel status bar. It runs the
// measurement cycle, shows the response views, opens the settings dialog, answers the main
// window's file commands and holds the MLS calibration procedure. One exists at a time;
// the settings and result arrays are process-wide and outlive it.

#include <QWidget>
#include <memory>
#include <string>

#include "files/file_header.h"
#include "files/window_messages.h"
#include "graph/model/print_page.h"
#include "impulse/ui/response_view_panel.h"
#include "mls/mls_engine.h"
#include "mls/mls_file.h"
#include "mls/mls_settings.h"
#include "ui/measurement_run.h"
#include "ui/technique_window.h"
#include "ui/window_autosave.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace vorn {

class RoomTableWidget;
class TAudioGraph;
class TAudioGraphBase;
class TAudioGraphLin;

// The MLS technique's process-wide state: the engine with its arrays, both settings
// copies, the name-and-notes of the data. The setup file is read on first use.
struct TMlsProcess {
  TMlsEngine engine;
  MlsSettingsCopies settings;
  NameNotes name_notes;
  bool was_open_with_data = false;  // a dump was written when the window last closed
};
TMlsProcess& MlsProcess();

class TMlsMainForm : public MeasurementWindow, private ResponseViewSource {
  Q_OBJECT
 public:
  explicit TMlsMainForm(QWidget* parent = nullptr);
  ~TMlsMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::Mls; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void ExportPicture(const PictureExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void ImportCurve(const std::string& path) override;
  void SetComment(const std::string& text) override;
  MeasurementNotes Notes() const override;
  void MoveCurve(bool up) override;
  void SetCompactLayout(bool on) override;
  void ApplyColors() override;
  void AutoscaleChanged() override;
  void StopLoop() override;
  std::vector<AnalysisCommand> AnalysisCommands() override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override { return measuring_.Running() || calibrating_; }
  bool ImpedanceMode() const override;
  ShownCurve CurveShown() const override;
  void RunCalibration() override;
  bool ShowView(const std::string& name) override;

  // Toolbar handlers.
  void GoButtonClick();
  void SetButtonClick();
  void SmoothCBChange(int index);
  void ChCBChange(int index);
  void UnitCBChange(int index);
  void MathButtonClick();
  void PProcButtonClick(bool down);

  // State shown (tests).
  int Domain() const { return views_->Domain(); }
  int TimeView() const { return views_->TimeView(); }
  int Display() const { return views_->Display(); }
  QString StatusFileText() const;
  QString StatusSettingsText() const;
  TAudioGraph* FreqGraph() const { return freq_; }
  TAudioGraphLin* TimeGraph() const { return time_; }
  RoomTableWidget* RoomTable() const { return views_->RoomTable(); }

  // The status bar's settings text for a settings record.
  static QString SettingsText(const TMlsSettings& s);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void BuildToolbar();
  void UpdateControls();
  void RefreshStatus();
  void ApplySettingChanges(const TMlsSettings& before, TMlsSettings& s);
  void ApplyGraphChanges(const TMlsSettings& before, const TMlsSettings& s);
  bool RunPass();
  void EndMeasurement();
  // The finished measurement stored under the next autosave names; the total reached (or
  // a save that failed) releases Autosave and Loop.
  void AutoSaveMeasurement();
  MlsDocument CurrentDocument() const;
  // A measurement read from a file (or taken in from another tool's) becomes the one shown.
  void ShowDocument(MlsDocument doc, const std::string& name);
  // Another tool's files through Import: FRD/ZMA as a curve, WAV as a measurement
  // (mls_output.cpp).
  void ImportFrequencyFile(const std::string& path);
  void ImportImpulseFile(const std::string& path);
  // After a measurement pass: spectrum, views at the full time range, overload colour.
  void ShowMeasurement();

  // ResponseViewSource: the arrays and settings the response views draw, where the
  // user's ranges, scales and gate are kept (both settings copies).
  ImpulseResponse& Response() override;
  bool HoldsResponse() const override;
  ResponseViewSettings ViewSettings() const override;
  VerticalRange TimeScale() const override;
  float ResponseMs() const override;
  void KeepFrequencyRange(float min, float max) override;
  void KeepTimeRange(float min, float max) override;
  void KeepFrequencyScale(int display, VerticalRange scale) override;
  void KeepTimeScale(VerticalRange scale) override;
  void KeepGate(int start, int stop) override;
  void DomainShown(int domain) override;
  void ViewSwitched() override;
  // The page texts of the measurement shown (mls_output.cpp).
  TPageTexts PageTexts() const;
  void WriteDump();
  void RestoreDump();
  void InstallCallbacks();
  // After a process ran on the data on show: labels and views follow it.
  void ShowProcessed(bool time_data_changed);

  ResponseViewPanel* views_ = nullptr;
  TAudioGraph* freq_ = nullptr;
  TAudioGraphLin* time_ = nullptr;
  QWidget* graph_area_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_settings_ = nullptr;
  QLabel* status_origin_ = nullptr;
  QComboBox* ch_cb_ = nullptr;
  QComboBox* unit_cb_ = nullptr;
  QComboBox* smooth_cb_ = nullptr;
  MeasurementRun measuring_{this, [this] { return RunPass(); }, Qt::WaitCursor};
  bool calibrating_ = false;
  // The averaging under way and the settings the window showed before it.
  std::unique_ptr<MlsAveraging> run_;
  TMlsSettings shown_settings_;
  bool first_result_ = false;
  bool processed_relative_ = false;
  WindowAutoSave autosave_;
};

}  // namespace vorn
