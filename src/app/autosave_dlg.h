#pragma once
// TAutoSaveDlg, "AutoSave Settings": edits the process-wide autosave definition (folder,
// root name, start, increment, total, what is stored and the MLS export's point count),
// loads and saves it as .asd files. "&Cancel" restores the definition as it was when the
// dialog opened.

#include <QDialog>
#include <optional>
#include <string>

#include "files/autosave.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vorn {

class TAutoSaveDlg : public QDialog {
  Q_OBJECT
 public:
  // `last_folder` is the folder of the last file dialog; the first dialog of a run takes
  // it as the autosave folder, and the .asd file dialogs start there.
  explicit TAutoSaveDlg(const std::string& last_folder, QWidget* parent = nullptr);

  // A file chosen in the .asd dialogs (its folder becomes the last data folder).
  const std::optional<std::string>& ChosenFile() const { return chosen_file_; }

  // Toolbar and buttons.
  void LoadClick();
  void SaveClick();
  void BrowseClick();
  void OkClick();
  void CancelClick();

  QLineEdit* RootEdit() const { return root_; }
  QLineEdit* StartEdit() const { return start_; }
  QLineEdit* IncrementEdit() const { return increment_; }
  QLineEdit* TotalEdit() const { return total_; }
  QLabel* PathLabel() const { return path_; }
  QAction* SaveBinaryAction() const { return binary_; }
  QAction* ExportAsciiAction() const { return ascii_; }
  QComboBox* PointsCombo() const { return points_; }

  // For the tests of the first-opening rule.
  static void ResetFirstOpeningForTesting();

 protected:
  void reject() override;

 private:
  void ShowRecord();
  void TotalChanged();
  void TotalFinished();

  TAutoSaveDefinition saved_;  // the record as it was on opening, for Cancel
  std::string last_folder_;
  std::optional<std::string> chosen_file_;
  QLineEdit* root_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* increment_ = nullptr;
  QLineEdit* total_ = nullptr;
  QLabel* path_ = nullptr;
  QAction* binary_ = nullptr;
  QAction* ascii_ = nullptr;
  QComboBox* points_ = nullptr;
};

// The text of the conversion error for a field that is not a number.
std::string IntegerConversionError(const std::string& text);
std::string FloatConversionError(const std::string& text);

}  // namespace vorn
