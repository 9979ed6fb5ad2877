/*
 * Builds the sinusoidal settings dialog from four groups, fills its fields from the engine's
 * edited settings, and on OK collects them into one SinDialogFields for ApplySinDialog. Copies of
 * the running and edited settings taken at construction let Cancel, Esc or closing the window
 * restore both. Default resets only the edited settings and refills the fields from them.
 */
#include "sine/ui/sin_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "sine/sine_settings_edit.h"
#include "ui/group_box.h"
#include "ui/settings_buttons.h"

namespace vorn {

namespace {

// Each field gets an object name, so it can be found by name later.
QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

TSinSetDlg::TSinSetDlg(TSinEngine& engine, QWidget* parent)
    : QDialog(parent), e_(engine), saved_running_(engine.running), saved_edited_(engine.edited) {
  setObjectName("TSinSetDlg");
  setWindowTitle(kSinDialogCaption);
  setModal(true);

  fmin_ = Edit("FreqMinEdit", this);
  fmax_ = Edit("FreqMaxEdit", this);
  resolution_cb_ = new QComboBox(this);
  resolution_cb_->setObjectName("ResolutionCB");
  // The list must hold every resolution before FillControls sets its index from the settings.
  for (int i = 0; i < kSinResolutions; ++i)
    resolution_cb_->addItem(SinResolutionText(static_cast<std::uint8_t>(i)));
  stepped_cb_ = new QCheckBox("Stepped", this);
  stepped_cb_->setObjectName("SteppedCB");
  auto* sweep = new QGroupBox("Sweep ", this);
  auto* sweep_form = new QFormLayout(sweep);
  sweep_form->addRow("Freq Min [Hz]", fmin_);
  sweep_form->addRow("Freq Max [Hz]", fmax_);
  sweep_form->addRow("Resolution", resolution_cb_);
  sweep_form->addRow(stepped_cb_);

  impedance_[0] = new QRadioButton("Internal", this);
  impedance_[0]->setObjectName("ImpInternal");
  impedance_[1] = new QRadioButton("QC Box I Sense", this);
  impedance_[1]->setObjectName("ImpISense");
  auto* impedance =
      MakeGroupBox("Impedance ", GroupLayout::Column, {impedance_[0], impedance_[1]}, this);

  gated_cb_ = new QCheckBox("Gated", this);
  gated_cb_->setObjectName("GatedCB");
  delay_ = Edit("DelayEdit", this);
  auto_delay_cb_ = new QCheckBox("Auto Delay", this);
  auto_delay_cb_->setObjectName("AutoDelayCB");
  auto_freq_ = Edit("AutoDelFreqEdit", this);
  auto* gating = new QGroupBox("Gating ", this);
  auto* gating_form = new QFormLayout(gating);
  gating_form->addRow(gated_cb_);
  gating_form->addRow("Delay [ms]", delay_);
  gating_form->addRow(auto_delay_cb_);
  gating_form->addRow("Auto Del Freq [Hz]", auto_freq_);

  rise_ = Edit("RiseEdit", this);
  auto* distortion = new QGroupBox("Distortion ", this);
  auto* distortion_form = new QFormLayout(distortion);
  distortion_form->addRow("Rise [dB]", rise_);

  save_cb_ = new QCheckBox("Save Settings", this);
  save_cb_->setObjectName("SaveCB");
  const SettingsButtons buttons = MakeSettingsButtons(
      this, [this] { OkClick(); }, [this] { CancelClick(); }, [this] { DefaultClick(); });
  LayOutSettingsDialog(this, {sweep, impedance}, {gating, distortion}, save_cb_, buttons);
  // This comes last because it writes into every control created above.
  FillControls();
}

void TSinSetDlg::FillControls() {
  const SinDialogFields f = SinDialogInitialFields(e_.edited);
  fmin_->setText(QString::fromStdString(f.freq_min));
  fmax_->setText(QString::fromStdString(f.freq_max));
  resolution_cb_->setCurrentIndex(f.resolution);
  stepped_cb_->setChecked(f.stepped);
  // The index picks one of the two radio buttons, so it must be 0 or 1.
  impedance_[f.impedance]->setChecked(true);
  gated_cb_->setChecked(f.gated);
  delay_->setText(QString::fromStdString(f.delay));
  auto_delay_cb_->setChecked(f.auto_delay);
  auto_freq_->setText(QString::fromStdString(f.auto_delay_freq));
  rise_->setText(QString::fromStdString(f.rise));
  // "Save Settings" always starts unticked, whatever the settings hold.
  save_cb_->setChecked(false);
}

void TSinSetDlg::OkClick() {
  SinDialogFields f;
  f.freq_max = fmax_->text().toStdString();
  f.freq_min = fmin_->text().toStdString();
  f.resolution = resolution_cb_->currentIndex();
  f.stepped = stepped_cb_->isChecked();
  // Only the second button gives 1; any other state, including neither button checked, gives 0.
  f.impedance = impedance_[1]->isChecked() ? 1 : 0;
  f.gated = gated_cb_->isChecked();
  f.delay = delay_->text().toStdString();
  f.auto_delay = auto_delay_cb_->isChecked();
  f.auto_delay_freq = auto_freq_->text().toStdString();
  f.rise = rise_->text().toStdString();
  f.save_settings = save_cb_->isChecked();
  if (f.gated) stepped_cb_->setChecked(true);  // gating ticks "Stepped"
  // The fields are applied before accept, so the dialog closes only after the engine has been
  // updated.
  ApplySinDialog(f, e_);
  accept();
}

void TSinSetDlg::CancelClick() {
  e_.running = saved_running_;
  e_.edited = saved_edited_;
  // This calls the base reject directly, because calling the override would come back here without
  // end.
  QDialog::reject();
}

// Esc and the close button both end up here, so they restore the settings just as Cancel does.
void TSinSetDlg::reject() {
  CancelClick();
}

void TSinSetDlg::DefaultClick() {
  // Only the edited settings are reset. A later Cancel still brings back the copy from when the
  // dialog opened.
  e_.edited = TSinSettings{};
  FillControls();
}

}  // namespace vorn
