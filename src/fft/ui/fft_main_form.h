#pragma once
// TFFTMainForm: the FFT analyser window. A toolbar with the run controls and the four
// lists, one or two spectrum graphs (the second only for channels A & B or the time signal)
// and a two-panel status bar. The measurement runs one block per pass from a zero timer,
// so the window stays responsive; the analyser with its data is process-wide and outlives
// the window (the next window takes its data back from the temporary dump).

#include <QWidget>
#include <string>

#include "files/window_messages.h"
#include "graph/model/print_page.h"
#include "ui/technique_window.h"

class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QToolButton;

namespace vorn {

class FftAnalyser;
class PassRunner;
class TAudioGraph;

// The analyser of the program with the setup file read on first use, and the notes of
// its data.
FftAnalyser& FftProcess();
std::string& FftNotes();

class TFFTMainForm : public MeasurementWindow {
  Q_OBJECT
 public:
  explicit TFFTMainForm(QWidget* parent = nullptr);
  ~TFFTMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::Fft; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void ExportPicture(const PictureExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void ImportCurve(const std::string& path) override;
  int PictureGraphs() const override { return SecondGraphVisible() ? 2 : 1; }
  void SetComment(const std::string& text) override;
  void MoveCurve(bool up) override;
  void SetCompactLayout(bool on) override;
  void ApplyColors() override;
  void AutoscaleChanged() override;
  void HardwareChanged() override;
  std::vector<AnalysisCommand> AnalysisCommands() override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override;

  // Toolbar handlers.
  void GoButtonClick();
  void StopButtonClick();
  void ContinueClick(bool on);
  void IntTrigButtonClick(bool down);
  void ScopeButtonClick(bool down);
  void MaxButtonClick(bool down);
  void SettButtonClick();
  void WindowCBChange(int index);
  void ChCBChange(int index);
  void UnitCBChange(int index);
  void AvgCBChange(const QString& text);

  // What the window shows (tests).
  QString StatusFileText() const;
  QString StatusInfoText() const;
  bool StatusFileRed() const;
  // The dropped-blocks panel's text while it shows, else empty.
  QString StatusDroppedText() const;
  QString AveragesText() const;
  TAudioGraph* Graph1() const { return graph1_; }
  TAudioGraph* Graph2() const { return graph2_; }
  bool SecondGraphVisible() const;
  QAction* ContinueAction() const { return continue_; }
  QStatusBar* StatusBar() const { return status_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildToolbar();
  void InstallHooks();
  // Starts the analyser; the notes record whether the virtual lab supplies the data.
  void StartAnalysis();
  bool RunPass();
  void MeasurementState(bool running);
  void OverloadChanged(bool on);
  void UpdateControls();
  void ApplyGraphRanges();
  void ShowCurves();
  void ShowAverages();
  void RefreshStatus();
  // The blocks of the run that were never analysed, while there are any.
  void ShowDroppedBlocks();
  void SyncView();
  void LayoutGraphs();
  void GraphMessage(int message, int wparam);
  // The page texts of the measurement shown (fft_output.cpp).
  TPageTexts PageTexts() const;
  void WriteDump();
  void RestoreDump();
  void TakeAppSwitches();

  TAudioGraph* graph1_ = nullptr;
  TAudioGraph* graph2_ = nullptr;
  QWidget* holder1_ = nullptr;
  QWidget* holder2_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_info_ = nullptr;
  QLabel* status_origin_ = nullptr;
  QLabel* status_dropped_ = nullptr;
  QLabel* avg_disp_ = nullptr;
  QComboBox* window_cb_ = nullptr;
  QComboBox* ch_cb_ = nullptr;
  QComboBox* unit_cb_ = nullptr;
  QComboBox* avg_cb_ = nullptr;
  QAction* continue_ = nullptr;
  PassRunner* passes_ = nullptr;
  bool busy_cursor_ = false;
  bool overloaded_ = false;
  bool syncing_ = false;
};

}  // namespace vorn
