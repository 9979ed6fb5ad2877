#pragma once
// TMlsSetDlg: the "MLS Settings" dialog. Edits the edited settings (the window type and
// the phase, impedance, stimulus and averaging choices also take effect on the running
// ones at once); Cancel puts both back as they were when it opened.

#include <QDialog>

#include "mls/mls_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vorn {

class TMlsSetDlg : public QDialog {
  Q_OBJECT
 public:
  TMlsSetDlg(MlsSettingsCopies& settings, QWidget* parent = nullptr);

  void FsCBChange(int index);
  void SizeCBChange(int index);
  void WindowCBChange(int index);
  void OkClick();
  void CancelClick();
  void DefaultClick();

 private:
  void FillControls();
  MlsSettingsCopies& settings_;
  MlsSettingsCopies saved_;
  QComboBox* size_cb_;
  QComboBox* fs_cb_;
  QComboBox* window_cb_;
  QLineEdit* averages_;
  QRadioButton* continuous_;
  QRadioButton* manual_;
  QRadioButton* phase_[3];
  QCheckBox* wrap_cb_;
  QRadioButton* impedance_[2];
  QRadioButton* stimulus_[2];
  QCheckBox* save_cb_;
};

}  // namespace vorn
