/*
 * Builds the FFT Settings dialog over an FftSettingsEdit made for the analyser. FillControls
 * copies the edited settings into the controls, and each combo or radio change runs
 * ControlsChanged, which writes the whole control state back. The hold choice goes straight to the
 * analyser's hold_max field, not into the edited settings. The delay text is read only in OkClick.
 * Cancel, Escape and the close button all reach FftSettingsEdit::Cancel.
 */
#include "fft/ui/fft_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/sample_rates.h"
#include "fft/fft_analyser.h"
#include "fft/fft_settings_edit.h"
#include "ui/group_box.h"
#include "ui/settings_buttons.h"

namespace vorn {

namespace {
// The nine FFT sizes in combo order; the combo index is the table index, so ControlsChanged clamps
// it to 0 ... 8.
constexpr std::uint32_t kSizes[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
}  // namespace

TFFTSetDlg::TFFTSetDlg(FftAnalyser& analyser, bool trigger_button, QWidget* parent)
    : QDialog(parent),
      a_(analyser),
      edit_(std::make_unique<FftSettingsEdit>(analyser)),
      trigger_button_(trigger_button) {
  setObjectName("TFFTSetDlg");
  setProperty("help_context", 9200);
  setWindowTitle("FFT Settings");
  setModal(true);

  size_cb_ = new QComboBox(this);
  size_cb_->setObjectName("SizeCB");
  for (std::uint32_t n : kSizes) size_cb_->addItem(QString::number(n));
  rate_cb_ = new QComboBox(this);
  rate_cb_->setObjectName("RateCB");
  rate_cb_->addItems({"48kHz", "24kHz", "12kHz", "8kHz"});
  auto* general = new QGroupBox("General ", this);
  auto* general_form = new QFormLayout(general);
  general_form->addRow("FFT Size", size_cb_);
  general_form->addRow("Sampling", rate_cb_);

  hold_min_ = new QRadioButton("Min", this);
  hold_min_->setObjectName("HoldMin");
  hold_max_ = new QRadioButton("Max", this);
  hold_max_->setObjectName("HoldMax");
  auto* hold_box = MakeGroupBox("Hold function", GroupLayout::Row, {hold_min_, hold_max_}, this);
  axis_cb_ = new QComboBox(this);
  axis_cb_->setObjectName("AxisCB");
  axis_cb_->addItems({"Logarithmic", "1/3 Oct", "1/6 Oct", "Linear"});
  axis_cb_->setToolTip("Narrowband or Octave Analysis");
  auto* display = new QGroupBox("Display ", this);
  auto* display_form = new QFormLayout(display);
  display_form->addRow(hold_box);
  display_form->addRow("Freq Axis", axis_cb_);

  avg_lin_ = new QRadioButton("Lin", this);
  avg_lin_->setObjectName("AvgLin");
  avg_exp_ = new QRadioButton("Exp", this);
  avg_exp_->setObjectName("AvgExp");
  auto* averaging = MakeGroupBox("Averaging ", GroupLayout::Row, {avg_lin_, avg_exp_}, this);

  delay_ = new QLineEdit(this);
  delay_->setObjectName("DelayEdit");
  auto* trigger = new QGroupBox("Internal Trigger ", this);
  auto* trigger_form = new QFormLayout(trigger);
  trigger_form->addRow("Delay [ms]", delay_);

  save_cb_ = new QCheckBox("Save Settings", this);
  save_cb_->setObjectName("SaveCB");
  const SettingsButtons buttons = MakeSettingsButtons(
      this, [this] { OkClick(); }, [this] { CancelClick(); }, [this] { DefaultClick(); });
  // The delay edit is not connected here; its text is converted only when OK is pressed.
  for (QComboBox* c : {size_cb_, rate_cb_, axis_cb_}) {
    connect(c, &QComboBox::currentIndexChanged, this, &TFFTSetDlg::ControlsChanged);
  }
  for (QRadioButton* r : {hold_min_, hold_max_, avg_lin_, avg_exp_}) {
    connect(r, &QRadioButton::toggled, this, &TFFTSetDlg::ControlsChanged);
  }

  LayOutSettingsDialog(this, {general, averaging}, {display, trigger}, save_cb_, buttons);
  FillControls();
}

TFFTSetDlg::~TFFTSetDlg() = default;

void TFFTSetDlg::FillControls() {
  // Each setCurrentIndex or setChecked below emits a signal. Without this flag ControlsChanged
  // would read controls not yet filled and write their stale values into the settings.
  filling_ = true;
  const TFFTSettings& s = edit_->Settings();
  // A size missing from the table leaves the combo at its current index, which is the first entry
  // in a new dialog.
  for (int i = 0; i < 9; ++i) {
    if (kSizes[i] == s.Size) size_cb_->setCurrentIndex(i);
  }
  for (int i = 0; i < 4; ++i) {
    if (kSampleRates[i] == s.Rate) rate_cb_->setCurrentIndex(i);
  }
  (a_.hold_max ? hold_max_ : hold_min_)->setChecked(true);
  // Axis codes above 3 show as the last entry, Linear.
  axis_cb_->setCurrentIndex(std::min<int>(s.Axis, 3));
  (s.AvgMode == kFftAvgLin ? avg_lin_ : avg_exp_)->setChecked(true);
  delay_->setText(QString::fromStdString(edit_->DelayText()));
  filling_ = false;
}

// Every control writes straight into the edited settings; Cancel undoes it all.
void TFFTSetDlg::ControlsChanged() {
  if (filling_) return;
  TFFTSettings& s = edit_->Settings();
  // currentIndex is -1 when a combo has no selection; the clamp maps that to the first entry
  // instead of reading before the table.
  s.Size = kSizes[std::clamp(size_cb_->currentIndex(), 0, 8)];
  s.Rate = kSampleRates[std::clamp(rate_cb_->currentIndex(), 0, 3)];
  s.Axis = static_cast<std::uint8_t>(std::clamp(axis_cb_->currentIndex(), 0, 3));
  s.AvgMode = avg_lin_->isChecked() ? kFftAvgLin : kFftAvgExp;
  a_.hold_max = hold_max_->isChecked();
}

void TFFTSetDlg::OkClick() {
  // When FftSettingsEdit::Ok refuses the delay it returns false, so the dialog stays open with the
  // text as typed.
  if (!edit_->Ok(delay_->text().toStdString(), trigger_button_, save_cb_->isChecked())) return;
  accept();
}

void TFFTSetDlg::CancelClick() {
  edit_->Cancel();
  // The base class reject is called directly, since this class's reject override calls back into
  // CancelClick.
  QDialog::reject();
}

// Escape and the window's close button go through reject, so they undo the edits just as Cancel
// does.
void TFFTSetDlg::reject() {
  CancelClick();
}

void TFFTSetDlg::DefaultClick() {
  edit_->Default();
  // The refill runs under the filling flag, so the controls' previous values are not written over
  // the defaults.
  FillControls();
}

}  // namespace vorn
