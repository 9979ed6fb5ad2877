#pragma once
// The "Microphone Settings" dialog: the sensitivity of each input's microphone in mV/Pa
// and whether its correction table is applied. What OK stores is decided by the
// microphone settings' own rules; this window shows the fields and hands them over.

#include <QDialog>

#include "hardware/microphone.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vorn {

class TMicDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMicDlg(QWidget* parent = nullptr);

  // The fields as the user left them.
  MicDialogFields Fields() const;
  QLineEdit* SensitivityA() const { return sens_a_; }
  QLineEdit* SensitivityB() const { return sens_b_; }
  QCheckBox* CorrectionA() const { return corr_a_; }
  QCheckBox* CorrectionB() const { return corr_b_; }
  QPushButton* ImportA() const { return import_a_; }
  QPushButton* ImportB() const { return import_b_; }

  // "Import...": a microphone maker's calibration file becomes the input's correction table
  // (its sensitivity factor applied) and the input's correction is ticked; a file that
  // cannot be used is named with the reason and changes nothing.
  void ImportClick(MicInput input);

  // "OK": the correction flags are stored in any case; the sensitivities only when both
  // are numbers (otherwise the warning has been shown). The dialog closes either way, so
  // what it leaves behind is what is in force.
  void OkClick();

 private:
  QLineEdit* sens_a_ = nullptr;
  QLineEdit* sens_b_ = nullptr;
  QCheckBox* corr_a_ = nullptr;
  QCheckBox* corr_b_ = nullptr;
  QPushButton* import_a_ = nullptr;
  QPushButton* import_b_ = nullptr;
};

// Shows the dialog modally over `parent`; true when it was closed with OK.
bool ExecMicDialog(QWidget* parent);

}  // namespace vorn
