#pragma once
// TSinSetDlg: the "Sinusoidal Settings" dialog. OK applies the dialog's rules
// (sine_settings_edit) to the edited settings; Cancel puts the running and the edited
// settings back as they were when it opened; Default loads the built-in settings.

#include <QDialog>

#include "sine/sine_engine.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vorn {

class TSinSetDlg : public QDialog {
  Q_OBJECT
 public:
  TSinSetDlg(TSinEngine& engine, QWidget* parent = nullptr);

  void OkClick();
  void CancelClick();
  void DefaultClick();
  void reject() override;

 private:
  void FillControls();

  TSinEngine& e_;
  TSinSettings saved_running_, saved_edited_;
  QLineEdit* fmax_;
  QLineEdit* fmin_;
  QComboBox* resolution_cb_;
  QCheckBox* stepped_cb_;
  QRadioButton* impedance_[2];
  QCheckBox* gated_cb_;
  QLineEdit* delay_;
  QCheckBox* auto_delay_cb_;
  QLineEdit* auto_freq_;
  QLineEdit* rise_;
  QCheckBox* save_cb_;
};

}  // namespace vorn
