#pragma once
// The processing tools' dialog, one class in two configurations: "MLS Processing Tools"
// (TMlsMathDlg) over the MLS spectrum and "Sinusoidal Processing Tools" (TSinMathDlg, without
// the octave filter) over the stepped-sine point table. It edits the hosting window's
// process record: a toolbar of the operations in order, then OpenTB and SaveTB; the pages
// "Value" and "File" with the edits the chosen operation uses; OK runs the process through
// the hosting window and closes only when it succeeded.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "processing/process_record.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vorn {

class TMathDlg : public QDialog {
  Q_OBJECT
 public:
  // `record` is edited in place; `unit` is the unit of the results on show (Ohm takes
  // operations away); `execute` applies the record to them and says whether it succeeded;
  // `data_folder` is where Browse starts (it follows the folder chosen).
  TMathDlg(ProcessTechnique technique, TProcessRecord& record, std::uint8_t unit,
           std::function<bool()> execute, std::filesystem::path data_folder,
           QWidget* parent = nullptr);

  void CodeButtonClick(int code);
  void PageChange(int page);
  void OkClick();
  void CancelClick();
  void SaveClick();
  void LoadClick();
  void BrowseClick();

  const std::filesystem::path& DataFolder() const { return data_folder_; }
  QToolButton* Button(const QString& name) const;
  QLineEdit* Edit(const QString& name) const;
  QLabel* Label(const QString& name) const;
  int Page() const;

 private:
  void RefreshControls();
  void ShowEdits();
  // The three values from the edits into the record; false (after the warning) when one is
  // not a number.
  bool TakeValues();

  ProcessTechnique technique_;
  TProcessRecord& record_;
  std::uint8_t unit_;
  std::function<bool()> execute_;
  std::filesystem::path data_folder_;
  QTabWidget* pages_ = nullptr;
  QLineEdit* value1_ = nullptr;
  QLineEdit* value2_ = nullptr;
  QLineEdit* value3_ = nullptr;
  QLineEdit* file_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QPushButton* browse_ = nullptr;
};

}  // namespace vorn
