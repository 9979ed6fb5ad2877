#pragma once
// TWtfSetDlg: the "Waterfall Settings" dialog. Its rules (checks, messages, Cancel and
// Default) are WtfSettingsEdit's; the dialog shows the fields of the edited record and the
// requested time shift, enables the group of the chosen mode and stays open on a refused
// field with the focus on it.

#include <QDialog>
#include <memory>

#include "waterfall/wtf_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorn {

class WtfSettingsEdit;

class TWtfSetDlg : public QDialog {
  Q_OBJECT
 public:
  TWtfSetDlg(TWtfSettings& working, TWtfSettings& edited, double& shift, QWidget* parent = nullptr);
  ~TWtfSetDlg() override;

  void OkClick();
  void CancelClick();
  void DefaultClick();
  void BrowseClick();  // "..."

 protected:
  void reject() override;

 private:
  void FillControls();
  void ModeChanged();
  QWidget* Control(int which) const;

  TWtfSettings& edited_;
  double& shift_;
  std::unique_ptr<WtfSettingsEdit> edit_;
  QComboBox* mode_cb_;
  QComboBox* nspec_cb_;
  QLineEdit* shift_edit_;
  QCheckBox* reference_;
  QLineEdit* rise_edit_;
  QLineEdit* root_edit_;
  QPushButton* browse_;
  QLineEdit* z_start_;
  QLineEdit* z_stop_;
  QLineEdit* z_ref_;
  QLineEdit* f_start_;
  QLineEdit* f_stop_;
  QCheckBox* save_cb_;
  QWidget* general_;
  QWidget* files_;
};

}  // namespace vorn
