/*
 * A modal dialog edits a TSweepSettings held by reference: it fills its fields from that record,
 * and on OK parses the fields into a copy. The copy is checked with SweepSettingsProblem and only
 * then written back, and optionally saved as the setup file. Default refills only the controls,
 * and Cancel leaves the settings untouched.
 */
#include "sweep/ui/sweep_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "files/user_dialogs.h"
#include "sweep/sweep_settings_edit.h"
#include "ui/file_errors.h"
#include "ui/settings_buttons.h"

namespace vorn {

namespace {

// Listed in the same order as the size combo's entries.
constexpr int kSizes[] = {4096, 8192, 16384, 32768, 65536, 131072};
// Unit codes 1 ... 4 in list order.
constexpr const char* kUnits[] = {"dBV", "dBu", "dBSPL", "dBRel"};

QLineEdit* Field(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// A number typed in a field; NaN for text that is none, which the rules refuse.
float Number(const QLineEdit* e) {
  bool ok = false;
  // Surrounding spaces are allowed; empty text gives NaN.
  const float v = e->text().trimmed().toFloat(&ok);
  return ok ? v : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

TSweepSetDlg::TSweepSetDlg(TSweepSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("TSweepSetDlg");
  setWindowTitle("Log Sweep Settings");
  setProperty("helpContext", 14100);
  start_ = Field(this, "StartEdit");
  stop_ = Field(this, "StopEdit");
  seconds_ = Field(this, "SecondsEdit");
  tail_ = Field(this, "TailEdit");
  averages_ = Field(this, "AveragesEdit");
  size_cb_ = new QComboBox(this);
  size_cb_->setObjectName("SizeCB");
  size_cb_->addItems({"4k", "8k", "16k", "32k", "64k", "128k"});
  channel_cb_ = new QComboBox(this);
  channel_cb_->setObjectName("ChannelCB");
  channel_cb_->addItems({"CH A", "CH B", "CH BAL"});
  unit_cb_ = new QComboBox(this);
  unit_cb_->setObjectName("UnitCB");
  for (const char* u : kUnits) unit_cb_->addItem(u);
  align_cb_ = new QComboBox(this);
  align_cb_->setObjectName("AlignCB");
  align_cb_->addItems({"Round-trip latency", "Loop-back reference on CH B"});
  save_cb_ = new QCheckBox("Save Settings", this);
  save_cb_->setObjectName("CBSaveSett");

  auto* form = new QFormLayout;
  form->addRow("Start Frequency (Hz)", start_);
  form->addRow("Stop Frequency (Hz)", stop_);
  form->addRow("Sweep Duration (s)", seconds_);
  form->addRow("Silence After (s)", tail_);
  form->addRow("Impulse Size", size_cb_);
  form->addRow("Averages", averages_);
  form->addRow("Input Channel", channel_cb_);
  form->addRow("Unit", unit_cb_);
  form->addRow("Alignment", align_cb_);
  const SettingsButtons buttons = MakeSettingsButtons(
      this, [this] { OkClick(); }, [this] { reject(); }, [this] { DefaultClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(save_cb_);
  layout->addWidget(buttons.box);
  FillControls(settings_);
}

void TSweepSetDlg::FillControls(const TSweepSettings& s) {
  start_->setText(QString::number(s.StartFreq, 'g', 7));
  stop_->setText(QString::number(s.StopFreq, 'g', 7));
  seconds_->setText(QString::number(s.Seconds, 'g', 7));
  tail_->setText(QString::number(s.TailSeconds, 'g', 7));
  averages_->setText(QString::number(s.Averages));
  // A Size not in the table leaves the combo at its current index, which is 0 on first fill.
  for (int i = 0; i < 6; ++i)
    if (kSizes[i] == s.Size) size_cb_->setCurrentIndex(i);
  channel_cb_->setCurrentIndex(std::min<int>(s.Channel, 2));
  // Unit codes 1 to 4 map to indexes 0 to 3; an out-of-range code is clamped to the nearest end.
  unit_cb_->setCurrentIndex(std::clamp<int>(s.Unit - 1, 0, 3));
  align_cb_->setCurrentIndex(std::min<int>(s.Alignment, 1));
  save_cb_->setChecked(false);
}

void TSweepSetDlg::OkClick() {
  TSweepSettings s = settings_;
  s.StartFreq = Number(start_);
  s.StopFreq = Number(stop_);
  s.Seconds = Number(seconds_);
  bool ok = false;
  const int averages = averages_->text().trimmed().toInt(&ok);
  // Text that is not a whole number becomes 0, which SweepSettingsProblem then judges.
  s.Averages = ok ? averages : 0;
  // std::max guards against index -1 from an empty combo.
  s.Size = kSizes[std::max(0, size_cb_->currentIndex())];
  s.Channel = static_cast<std::uint8_t>(channel_cb_->currentIndex());
  s.Unit = static_cast<std::uint8_t>(unit_cb_->currentIndex() + 1);
  s.Alignment = static_cast<std::uint8_t>(align_cb_->currentIndex());
  // A shorter silence cuts the impulse down to what it holds.
  SetSweepTail(s, Number(tail_));
  if (const auto problem = SweepSettingsProblem(s)) {
    ShowMessage(*problem, "WARNING");
    return;
  }
  // Written back only after the check passes; a refused setting keeps the dialog open.
  settings_ = s;
  // A failed save is reported, but the dialog still accepts with the new settings.
  if (save_cb_->isChecked()) ShowingFileErrors([&s] { SaveSweepSetup(s); });
  accept();
}

void TSweepSetDlg::DefaultClick() {
  FillControls(DefaultSweepSettings());
}

}  // namespace vorn
