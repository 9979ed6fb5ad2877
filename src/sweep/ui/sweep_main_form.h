#pragma once
// TSweepMainForm: the "Log Sweep" measurement window. A toolbar, the response views of the
// sweep's linear impulse response (magnitude, phase, group delay, impulse, step,
// Schroeder, ETC, drawn by the shared response views) and a harmonics graph (2nd to 5th
// harmonic distortion versus frequency) in the same place, one visible at a time, and a
// two-panel status bar. Measures through a MeasurementRun, one sweep per pass. One exists at
// a time; the settings and the measurement shown are process-wide and outlive it.

#include <QWidget>
#include <memory>
#include <string>

#include "files/file_header.h"
#include "graph/model/print_page.h"
#include "impulse/ui/response_view_panel.h"
#include "mls/mls_arrays.h"
#include "sweep/sweep_engine.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_settings.h"
#include "ui/measurement_run.h"
#include "ui/technique_window.h"
#include "ui/window_autosave.h"

class QComboBox;
class QLabel;

namespace vorn {

class TAudioGraph;
class TAudioGraphLin;

// The sweep technique's process-wide state: the engine, the settings of the next
// measurement (the setup file's on first use), and the measurement on show with its
// linear response as the response views draw it.
struct TSweepProcess {
  TSweepEngine engine;
  TSweepSettings edited;
  SweepDocument shown;
  TMlsArrays arrays;
  bool data_present = false;
  // The graphs' states (stored overlays, scales, zoom) were written when the window last
  // closed with a measurement.
  bool graphs_kept = false;
};
TSweepProcess& SweepProcess();

class TSweepMainForm : public MeasurementWindow, private ResponseViewSource {
  Q_OBJECT
 public:
  explicit TSweepMainForm(QWidget* parent = nullptr);
  ~TSweepMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::Sweep; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void ExportPicture(const PictureExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void SetComment(const std::string& text) override;
  MeasurementNotes Notes() const override;
  void MoveCurve(bool up) override;
  void SetCompactLayout(bool on) override;
  void ApplyColors() override;
  void AutoscaleChanged() override;
  void StopLoop() override;
  std::vector<AnalysisCommand> AnalysisCommands() override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override { return measuring_.Running(); }
  ShownCurve CurveShown() const override;
  // The response views' names, and "harmonic" for the harmonics graph.
  bool ShowView(const std::string& name) override;

  // Toolbar handlers.
  void GoButtonClick();
  void SetButtonClick();
  void HarmonicsClick();
  void SmoothCBChange(int index);

  // State shown (tests).
  int Domain() const { return views_->Domain(); }
  ResponseViewPanel& Views() const { return *views_; }
  TAudioGraph* FreqGraph() const;
  TAudioGraphLin* TimeGraph() const;
  TAudioGraph* HarmonicsGraph() const { return harm_; }
  QString StatusFileText() const;
  QString StatusSettingsText() const;

  // The status bar's settings text for a settings record.
  static QString SettingsText(const TSweepSettings& s);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void BuildToolbar();
  void RefreshStatus();
  bool RunPass();
  // The next sweep with the settings as they are now, stamped with the time and the
  // generator's level; false (the reason shown) when it cannot start.
  bool PrepareSweep();
  void EndMeasurement();
  // The sweep shown stored under the next autosave names; the total reached (or a save
  // that failed) releases Autosave and Loop (sweep_output.cpp).
  void AutoSaveMeasurement();
  // A measurement taken or read becomes the one shown: arrays, views, harmonics, status.
  void ShowDocument(SweepDocument doc);
  // The arrays of the linear response gated and transformed as the view settings say.
  void ComputeArrays();
  void RefreshHarmonics();
  void RefreshAll(bool autoscale);
  void SetupGraphRanges();
  TPageTexts PageTexts() const;
  TAudioGraphBase* GraphInView() const;
  // The graphs' state files in TEMP, written on close and read by the next window.
  void WriteGraphStates() const;
  void RestoreGraphStates();

  // ResponseViewSource: the shown measurement's arrays and view settings.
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

  ResponseViewPanel* views_ = nullptr;
  TAudioGraph* harm_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_settings_ = nullptr;
  QLabel* status_origin_ = nullptr;
  QComboBox* smooth_cb_ = nullptr;
  std::unique_ptr<SweepAveraging> run_;
  MeasurementRun measuring_{this, [this] { return RunPass(); }, Qt::WaitCursor};
  WindowAutoSave autosave_;
};

}  // namespace vorn
