#pragma once
// TSinMainForm: the sinusoidal window. A toolbar (Go, autosave, the processing buttons,
// settings, phase, the four exclusive harmonic buttons and the channel, unit and smoothing
// lists), one frequency graph with a phase scale on the right and a two-panel status bar.
// A sweep runs one step per pass from a PassRunner, the step's frequency in the status
// bar; any key or click (or Stop) ends it between steps and keeps the previous result.
// The engine with its settings and results is process-wide and outlives the window.

#include <memory>
#include <string>

#include "graph/model/print_page.h"
#include "sine/sine_engine.h"
#include "ui/measurement_run.h"
#include "ui/technique_window.h"
#include "ui/window_autosave.h"

class QComboBox;
class QLabel;
class QStatusBar;
class QToolButton;

namespace vorn {

class TAudioGraph;

// The engine of the program with the setup file read on first use, and the notes of its
// data.
TSinEngine& SinProcess();
std::string& SinNotes();

class TSinMainForm : public MeasurementWindow {
  Q_OBJECT
 public:
  explicit TSinMainForm(QWidget* parent = nullptr);
  ~TSinMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::Sinusoidal; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void ExportPicture(const PictureExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void ImportCurve(const std::string& path) override;
  void SetComment(const std::string& text) override;
  void MoveCurve(bool up) override;
  void SetCompactLayout(bool on) override;
  void ApplyColors() override;
  void StopLoop() override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override;
  bool ImpedanceMode() const override;
  ShownCurve CurveShown() const override;
  void RunCalibration() override;
  std::vector<AnalysisCommand> AnalysisCommands() override;

  // The main window's auto-scale request: the shown curve takes the automatic range.
  void AutoScaleRequest();

  // Toolbar handlers.
  void GoTBClick();
  void SetTBClick();
  void PhTBClick(bool down);
  void ThdTBClick(int harmonic, bool down);
  void ChCBChange(int index);
  void UnitCBChange(int index);
  void SmoothCBChange(int index);
  void MathTBClick();
  void PProcTBClick(bool down);

  // What the window shows (tests).
  QString StatusFileText() const;
  QString StatusInfoText() const;
  bool Overloaded() const { return overloaded_; }
  int ShownHarmonic() const { return harmonic_; }
  TAudioGraph* Graph() const { return graph_; }
  QStatusBar* StatusBar() const { return status_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildToolbar();
  bool RunPass();
  void FinishSweep();
  // The finished sweep stored under the next autosave names; the total reached (or a save
  // that failed) releases Autosave.
  void AutoSaveSweep();
  void EndSweep();
  void UpdateControls();
  void ShowCurve(bool autoscale);
  void ApplyGraphRanges();
  void RefreshStatus();
  void SetOverload(bool on);
  void ReleaseHarmonics();
  void EnableHarmonics();
  void ShowProcessed(bool autoscale);
  void GraphMessage(int message, int wparam);
  void WriteDump();
  void RestoreDump();
  // The page texts of the measurement shown (sin_output.cpp).
  TPageTexts PageTexts() const;

  TAudioGraph* graph_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_info_ = nullptr;
  QLabel* status_origin_ = nullptr;
  QComboBox* ch_cb_ = nullptr;
  QComboBox* unit_cb_ = nullptr;
  QComboBox* smooth_cb_ = nullptr;
  std::unique_ptr<SinSweep> sweep_;
  std::uint8_t previous_unit_ = kSinDbv;
  int harmonic_ = 0;        // 0 the fundamental, else 2 ... 5
  bool version4_ = false;   // the results came from a version-4 file
  bool distortion_ = true;  // the results hold harmonic tables
  bool overloaded_ = false;
  MeasurementRun measuring_{this, [this] { return RunPass(); }, Qt::BusyCursor};
  std::string file_name_;
  WindowAutoSave autosave_;
};

}  // namespace vorn
