#pragma once
// TTSMainForm: the Thiele-Small window ("Thiele & Small Parameters"). A toolbar (new
// computation, added mass, known volume, the data source, the least-squares refinement) over
// a read-only rich-text report. The parameters come from an impedance curve in a file or in
// the MLS or sinusoidal window; the report prints itself. One exists at a time; the
// parameter blocks are process-wide and outlive it.

#include <QString>
#include <string>

#include "thiele_small/ts_curve.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ts_input_rules.h"
#include "ui/technique_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QStatusBar;
class QTextEdit;
class QToolButton;

namespace vorn {

// The technique's process-wide state.
struct TTSProcess {
  TSDocument doc;
  bool results_present = false;  // a computation or a file gave the report its values
  int data_source = kTsFileData;
  bool mse = false;
  std::string last_folder;  // of the impedance file dialog
};
TTSProcess& TsProcess();

class TTSMainForm : public MeasurementWindow {
  Q_OBJECT
 public:
  explicit TTSMainForm(QWidget* parent = nullptr);
  ~TTSMainForm() override;

  // MeasurementWindow
  Technique Kind() const override { return Technique::ThieleSmall; }
  void OpenFile(const std::string& path) override;
  void SaveFile(const std::string& path) override;
  void ExportText(const TextExport& e) override;
  void Print(bool graph1, bool graph2) override;
  void SetComment(const std::string& text) override;
  void SetCompactLayout(bool on) override;
  bool HoldsMeasurement() const override { return TsProcess().results_present; }
  bool IsMeasuring() const override { return false; }
  std::vector<AnalysisCommand> AnalysisCommands() override;

  // Toolbar handlers.
  void GoTBClick();
  void DMTBClick();
  void DCTBClick();
  void DataCBChange(int index);
  void MSEClick(bool on);

  // The report into `printer`, page after page (Print uses the program's printer as the
  // main window's print dialog set it up).
  void PrintReport(QPrinter& printer) const;

  // State shown (tests).
  QTextEdit* Report() const { return report_; }
  QString ReportText() const;
  QToolButton* Button(const QString& name) const;
  QComboBox* DataCB() const { return data_cb_; }
  QCheckBox* MSECheck() const { return mse_; }
  QString StatusFileText() const;
  QString StatusInfoText() const;

 private:
  void BuildToolbar();
  void UpdateControls();
  void RebuildReport();
  void ShowStatus();
  // The second measurement (mode 1 or 2) from the data source into the main block.
  void SecondMeasurement(TSInputMode mode);
  // The impedance curve of the chosen data source and the notes of its measurement; false
  // (after the message, if any) when there is none or the user cancelled.
  bool FetchCurve(TSImpedanceCurve& curve, std::string& notes);
  bool CurveFromFile(TSImpedanceCurve& curve, std::string& notes);
  bool CurveFromWindow(TSDataSource source, TSImpedanceCurve& curve, std::string& notes);

  QWidget* toolbar_ = nullptr;
  QComboBox* data_cb_ = nullptr;
  QCheckBox* mse_ = nullptr;
  QTextEdit* report_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* status_file_ = nullptr;
  QLabel* status_info_ = nullptr;
  QLabel* status_origin_ = nullptr;
  std::string info_;  // what the last command left to say
};

}  // namespace vorn
