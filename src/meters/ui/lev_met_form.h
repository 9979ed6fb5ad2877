#pragma once
// TLevMetForm: the multi-meter window ("Multi-Meter"). A tool bar with the run controls, the
// parameter, unit, channel and integration boxes, the reference capture and the bar
// moves; a generator tool bar; the reading in large digits with its bar; the panel of all
// five readings; the status bar. The meter's own analyser runs one pass per turn of the
// event loop and the readings (or one LCR reading) come on the meter's tick, so the window
// never waits. While the analyser window is open the meter is its slave ("Multi-Meter (FFT
// Slave)"). TLevDispForm is the small stay-on-top display of "Run Minimized".

#include <QWidget>
#include <string>

#include "files/window_messages.h"
#include "ui/technique_window.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QStatusBar;
class QToolButton;

namespace vorn {

class MultiMeter;
class PassRunner;

// The meter of the program (its state outlives the window) and the notes of its data.
MultiMeter& MeterProcess();
std::string& MeterNotes();

class TLevDispForm : public QWidget {
  Q_OBJECT
 public:
  explicit TLevDispForm(QWidget* owner);
  void ShowReading(const QString& reading, const QString& unit, const QString& parameter);
  QString ReadingText() const;
  QString UnitText() const;

 private:
  QLabel* reading_;
  QLabel* unit_;
  QLabel* parameter_;
};

class TLevMetForm : public MeasurementWindow {
  Q_OBJECT
 public:
  explicit TLevMetForm(QWidget* parent = nullptr);
  ~TLevMetForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::MultiMeter; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void SetComment(const std::string& text) override;
  void SetCompactLayout(bool on) override;
  void AutoscaleChanged() override;
  void HardwareChanged() override;
  void LevelsChanged() override;
  void StopLoop() override;
  std::vector<AnalysisCommand> AnalysisCommands() override;
  // "all": the panel of every reading.
  bool ShowView(const std::string& name) override;
  bool HoldsMeasurement() const override;
  bool IsMeasuring() const override;

  // Tool bar handlers.
  void StartButtonClick();
  void StopButtonClick();
  void MinButtonClick(bool down);
  void AllButtonClick(bool down);
  void ParamCBChange(int index);
  void UnitCBChange(int index);
  void CaptureButtonClick();
  void ResetClick();
  void ChCBChange(int index);
  void IntCBChange(int index);
  void GenButtonClick(bool down);
  void SignalButtonClick(int signal, bool down);
  void LevelStep(float db);

  // What the window shows (tests).
  QString DigitsText() const;
  QString UnitText() const;
  // The unit on the unit box's face (a switched unit stands there without an entry).
  QString UnitBoxText() const;
  QString StatusFileText() const;
  QString StatusInfoText() const;
  QString CaptureInfoText() const;
  bool SlaveMode() const { return slave_; }
  TLevDispForm* DisplayForm() const { return disp_; }
  QWidget* AllPanel() const { return all_panel_; }
  QWidget* GeneratorBar() const { return gen_bar_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildToolbar();
  void BuildGeneratorBar();
  void BuildDisplay();
  void FillUnits();
  void UpdateControls();
  void ShowReadings();
  void RefreshStatus();
  void SetSlave(bool on);
  void StartMeasurement();
  void StopMeasurement();
  void Restart();
  bool Measuring() const;
  bool RunPass();
  bool RunTick();
  void TakeAppSwitches();
  void UpdateGeneratorButtons();

  QWidget* toolbar_ = nullptr;
  QWidget* gen_bar_ = nullptr;
  QWidget* all_panel_ = nullptr;
  QLabel* digits_ = nullptr;
  QLabel* unit_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* bar_top_ = nullptr;
  QLabel* bar_bottom_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* all_values_[5] = {};
  QComboBox* param_cb_ = nullptr;
  QComboBox* unit_cb_ = nullptr;
  QComboBox* ch_cb_ = nullptr;
  QComboBox* int_cb_ = nullptr;
  QAction* reset_ = nullptr;
  QAction* info_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_info_ = nullptr;
  QLabel* status_origin_ = nullptr;
  PassRunner* passes_ = nullptr;
  PassRunner* ticks_ = nullptr;
  TLevDispForm* disp_ = nullptr;
  bool slave_ = false;
  bool syncing_ = false;
};

}  // namespace vorn
