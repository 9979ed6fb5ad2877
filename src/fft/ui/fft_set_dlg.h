#pragma once
// TFFTSetDlg: the "FFT Settings" dialog. Its controls change the analyser's edited
// settings directly; Cancel restores what was there when it opened, Default loads the
// built-in defaults, OK converts the delay (staying open on a bad number) and writes the
// setup file when "Save Settings" is checked.

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vorn {

class FftAnalyser;
class FftSettingsEdit;

class TFFTSetDlg : public QDialog {
  Q_OBJECT
 public:
  // Stops a running measurement. `trigger_button` is the window's internal-trigger state.
  TFFTSetDlg(FftAnalyser& analyser, bool trigger_button, QWidget* parent = nullptr);
  ~TFFTSetDlg() override;

  void OkClick();
  void CancelClick();
  void DefaultClick();

 protected:
  void reject() override;

 private:
  void FillControls();
  void ControlsChanged();

  FftAnalyser& a_;
  std::unique_ptr<FftSettingsEdit> edit_;
  bool trigger_button_;
  bool filling_ = false;
  QComboBox* size_cb_;
  QComboBox* rate_cb_;
  QRadioButton* hold_min_;
  QRadioButton* hold_max_;
  QComboBox* axis_cb_;
  QRadioButton* avg_lin_;
  QRadioButton* avg_exp_;
  QLineEdit* delay_;
  QCheckBox* save_cb_;
};

}  // namespace vorn
