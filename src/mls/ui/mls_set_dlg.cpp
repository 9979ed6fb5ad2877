/*
 * Edits the shared MLS settings copies in place. The size and rate combo boxes write to the edited
 * copy as soon as the user picks a value, and the window combo also writes to the running copy. OK
 * then copies the radio and check choices into both copies. The constructor keeps a whole copy of
 * both records in saved_, so Cancel can put back everything changed since the dialog opened.
 * FillControls maps the edited record onto the controls, both at construction and after Default.
 */
#include "mls/ui/mls_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/sample_rates.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "ui/file_errors.h"
#include "ui/group_box.h"
#include "ui/settings_buttons.h"

namespace vorn {

namespace {
// The order matches SizeCB's items, so index 2 ("16k") means 16384. The sample rate table is
// indexed the same way against FsCB.
constexpr int kSizes[] = {4096, 8192, 16384, 32768, 65536, 131072};
}  // namespace

TMlsSetDlg::TMlsSetDlg(MlsSettingsCopies& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), saved_(settings) {
  setObjectName("TMlsSetDlg");
  setProperty("help_context", 10100);
  setWindowTitle("MLS Settings");
  setProperty("helpContext", 10100);
  size_cb_ = new QComboBox(this);
  size_cb_->setObjectName("SizeCB");
  size_cb_->addItems({"4k", "8k", "16k", "32k", "64k", "128k"});
  fs_cb_ = new QComboBox(this);
  fs_cb_->setObjectName("FsCB");
  fs_cb_->addItems({"48kHz", "24kHz", "12kHz", "8kHz"});
  window_cb_ = new QComboBox(this);
  window_cb_->setObjectName("WindowCB");
  window_cb_->addItems({"Rectangular", "Hanning/2", "Hanning", "Blackman/2", "Blackman"});
  averages_ = new QLineEdit(this);
  averages_->setObjectName("Edit1");
  continuous_ = new QRadioButton("Continuos", this);
  continuous_->setObjectName("RadioButton1");
  manual_ = new QRadioButton("Manual", this);
  manual_->setObjectName("RadioButton2");
  const char* phase_names[] = {"Normal", "Minimum", "Excess"};
  // A button's index equals the PhaseMode value it stands for: 0 Normal, 1 Minimum, 2 Excess.
  for (int i = 0; i < 3; ++i) phase_[i] = new QRadioButton(phase_names[i], this);
  wrap_cb_ = new QCheckBox("Wrapped", this);
  wrap_cb_->setObjectName("WrapCB");
  impedance_[0] = new QRadioButton("Internal", this);
  impedance_[1] = new QRadioButton("QC Box I Sense", this);
  stimulus_[0] = new QRadioButton("Mls", this);
  stimulus_[1] = new QRadioButton("Impulse", this);
  save_cb_ = new QCheckBox("Save Settings", this);
  save_cb_->setObjectName("CBSaveSett");

  auto* form = new QFormLayout;
  form->addRow("Mls Size", size_cb_);
  form->addRow("Sampling Frequency", fs_cb_);
  form->addRow("Time Window", window_cb_);
  auto* avg_group =
      MakeGroupBox("Averages ", GroupLayout::Row, {averages_, continuous_, manual_}, this);
  auto* phase_group = MakeGroupBox("Phase && Group Delay ", GroupLayout::Column,
                                   {phase_[0], phase_[1], phase_[2], wrap_cb_}, this);
  phase_group->setObjectName("RadioGroup1");
  auto* imp_group =
      MakeGroupBox("Impedance ", GroupLayout::Column, {impedance_[0], impedance_[1]}, this);
  imp_group->setObjectName("RadioGroup2");
  auto* stim_group =
      MakeGroupBox("Stimuli ", GroupLayout::Column, {stimulus_[0], stimulus_[1]}, this);
  stim_group->setObjectName("RadioGroup3");

  const SettingsButtons buttons = MakeSettingsButtons(
      this, [this] { OkClick(); }, [this] { CancelClick(); }, [this] { DefaultClick(); });
  // These are connected to activated, which Qt emits only on a user's choice. FillControls'
  // setCurrentIndex calls therefore never write back into the settings.
  connect(fs_cb_, &QComboBox::activated, this, &TMlsSetDlg::FsCBChange);
  connect(size_cb_, &QComboBox::activated, this, &TMlsSetDlg::SizeCBChange);
  connect(window_cb_, &QComboBox::activated, this, &TMlsSetDlg::WindowCBChange);

  auto* groups = new QHBoxLayout;
  groups->addWidget(phase_group);
  groups->addWidget(imp_group);
  groups->addWidget(stim_group);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(avg_group);
  layout->addLayout(groups);
  layout->addWidget(save_cb_);
  layout->addWidget(buttons.box);
  FillControls();
}

void TMlsSetDlg::FillControls() {
  const TMlsSettings& e = settings_.edited;
  // A Size or Rate missing from its table leaves that combo box on its current index, which is 0
  // on the first fill.
  for (int i = 0; i < 6; ++i) {
    if (kSizes[i] == e.Size) size_cb_->setCurrentIndex(i);
  }
  for (int i = 0; i < 4; ++i) {
    if (kSampleRates[i] == e.Rate) fs_cb_->setCurrentIndex(i);
  }
  // Values above the last item are clamped onto it, so a stored Window of 7 shows as Blackman. The
  // same holds for the phase, impedance and stimulus buttons below.
  window_cb_->setCurrentIndex(std::min<int>(e.Window, 4));
  averages_->setText(QString::number(e.Averages));
  (e.AvgMode == 1 ? manual_ : continuous_)->setChecked(true);
  phase_[std::min<int>(e.PhaseMode, 2)]->setChecked(true);
  wrap_cb_->setChecked(e.Wrapped != 0);
  impedance_[std::min<int>(e.ImpedanceMode, 1)]->setChecked(true);
  stimulus_[std::min<int>(e.Stimulus, 1)]->setChecked(true);
  save_cb_->setChecked(false);
}

void TMlsSetDlg::FsCBChange(int index) {
  TMlsSettings& e = settings_.edited;
  // A new rate also resets the log span start and stop from that rate, replacing any range the
  // user set before.
  e.Rate = kSampleRates[index];
  e.StartFreq = LogSpanStart(e.Rate);
  e.StopFreq = LogSpanStop(e.Rate);
}

void TMlsSetDlg::SizeCBChange(int index) {
  settings_.edited.Size = kSizes[index];
}

void TMlsSetDlg::WindowCBChange(int index) {
  settings_.edited.Window = static_cast<std::uint8_t>(index);
  // The window type reaches the running copy at once. Only saved_ in CancelClick undoes it.
  settings_.running.Window = static_cast<std::uint8_t>(index);
}

void TMlsSetDlg::OkClick() {
  TMlsSettings& e = settings_.edited;
  TMlsSettings& r = settings_.running;
  bool ok = false;
  // A count that fails to parse, or is below one (for example "x", "0" or "-3"), leaves e.Averages
  // unchanged.
  const int averages = averages_->text().trimmed().toInt(&ok);
  // A count below one would average nothing; the previous count stays.
  if (ok && averages >= 1) e.Averages = averages;
  std::uint8_t phase = 0;
  // The last checked index wins; with none checked the phase mode becomes 0.
  for (std::uint8_t i = 0; i < 3; ++i) {
    if (phase_[i]->isChecked()) phase = i;
  }
  for (TMlsSettings* s : {&e, &r}) {
    s->PhaseMode = phase;
    s->ImpedanceMode = impedance_[1]->isChecked() ? 1 : 0;
    s->Stimulus = stimulus_[1]->isChecked() ? 1 : 0;
    s->AvgMode = manual_->isChecked() ? 1 : 0;
    s->Wrapped = wrap_cb_->isChecked() ? 1 : 0;
  }
  // A size different from the running one resets the edited gate to the whole sequence, for
  // example 0..8191 for 8192.
  if (e.Size != r.Size) {
    e.WindowStart = 0;
    e.WindowStop = e.Size - 1;
  }
  // The dialog is accepted after this whether or not the setup file could be written.
  if (save_cb_->isChecked()) ShowingFileErrors([&e] { SaveMlsSetup(e); });
  accept();
}

void TMlsSetDlg::CancelClick() {
  // Both copies come back, including the window type and the combo box edits already written.
  settings_ = saved_;
  reject();
}

void TMlsSetDlg::DefaultClick() {
  // Only the edited copy is reset. The running copy keeps its values unless OK copies the radio
  // choices in or Cancel restores the saved copies.
  settings_.edited = DefaultMlsSettings();
  FillControls();
}

}  // namespace vorn
