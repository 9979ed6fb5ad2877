/*
 * Provides the waterfall settings dialog, which moves text between its controls and a
 * WtfSettingsEdit that holds references to the working record, the edited record and the time
 * shift. FillControls writes the edited record's texts into the controls. OkClick collects the
 * controls' texts and hands them to WtfSettingsEdit::Ok, which either accepts them or names the
 * control to fix. Cancel, Default and the file-set browse go through the same edit object, and
 * after Default the controls are filled again from the edited record. The mode combo enables
 * either the General group's computation fields or the File Display group.
 */
#include "waterfall/ui/wtf_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "ui/settings_buttons.h"
#include "waterfall/file_set.h"
#include "waterfall/waterfall_settings_edit.h"

namespace vorn {
namespace {

// The order matters, because ModeChanged compares the combo's index with kWtfFile, which is index
// 2 here.
constexpr const char* kModeTexts[] = {"CSD", "ETF", "File"};
constexpr const char* kSpectraTexts[] = {"3", "5", "6", "10", "15", "30", "60"};

QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

TWtfSetDlg::TWtfSetDlg(TWtfSettings& working, TWtfSettings& edited, double& shift, QWidget* parent)
    : QDialog(parent),
      edited_(edited),
      shift_(shift),
      edit_(std::make_unique<WtfSettingsEdit>(working, edited, shift)) {
  setObjectName("TWtfSetDlg");
  setWindowTitle("Waterfall Settings");

  auto* general = new QGroupBox("General ", this);
  general_ = general;
  mode_cb_ = new QComboBox(general);
  mode_cb_->setObjectName("ModeCB");
  for (const char* t : kModeTexts) mode_cb_->addItem(t);
  nspec_cb_ = new QComboBox(general);
  nspec_cb_->setObjectName("NSpecCB");
  // The spectra combo is editable, so any number can be typed. Its text is only checked on OK.
  nspec_cb_->setEditable(true);
  for (const char* t : kSpectraTexts) nspec_cb_->addItem(t);
  shift_edit_ = Edit("ShiftEdit", general);
  reference_ = new QCheckBox("Reference", general);
  reference_->setObjectName("CheckBox1");
  rise_edit_ = Edit("RiseEdit", general);
  auto* gf = new QFormLayout(general);
  gf->addRow("Mode", mode_cb_);
  gf->addRow("Number Of Spectra", nspec_cb_);
  gf->addRow("Time Shift [ms]", shift_edit_);
  gf->addRow("", reference_);
  gf->addRow("Window Rise Time [ms]", rise_edit_);

  auto* files = new QGroupBox("File Display ", this);
  files_ = files;
  root_edit_ = Edit("Edit1", files);
  // The root field is read-only and changes only through the browse button.
  root_edit_->setReadOnly(true);
  browse_ = new QPushButton("...", files);
  browse_->setObjectName("Button1");
  browse_->setToolTip("Browse Files");
  auto* root_row = new QHBoxLayout;
  root_row->addWidget(root_edit_, 1);
  root_row->addWidget(browse_);
  z_start_ = Edit("Edit3", files);
  z_start_->setToolTip("Z - Start");
  z_stop_ = Edit("Edit4", files);
  z_stop_->setToolTip("Z - Stop");
  z_ref_ = Edit("Edit2", files);
  z_ref_->setToolTip("Z - Ref");
  // The Z reference field accepts at most 10 characters.
  z_ref_->setMaxLength(10);
  f_start_ = Edit("Edit5", files);
  f_stop_ = Edit("Edit6", files);
  // Only digits (and deleting them) in the frequency fields.
  for (QLineEdit* e : {f_start_, f_stop_})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  auto* ff = new QFormLayout(files);
  ff->addRow("Root Of The Set Of Files", root_row);
  ff->addRow("First Spectrum Within Set", z_start_);
  ff->addRow("Last Spectrum Within Set", z_stop_);
  ff->addRow("Z - Ref", z_ref_);
  ff->addRow("Start Frequency [Hz]", f_start_);
  ff->addRow("Stop Frequency [Hz]", f_stop_);

  save_cb_ = new QCheckBox("Save Settings", this);
  save_cb_->setObjectName("CBSaveSett");
  const SettingsButtons buttons = MakeSettingsButtons(
      this, [this] { OkClick(); }, [this] { CancelClick(); }, [this] { DefaultClick(); });
  buttons.ok->setText("&OK");
  buttons.cancel->setText("&Cancel");
  buttons.def->setText("&Default");

  auto* columns = new QHBoxLayout;
  columns->addWidget(general);
  columns->addWidget(files);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(save_cb_);
  layout->addWidget(buttons.box);

  connect(mode_cb_, &QComboBox::currentIndexChanged, this, [this] { ModeChanged(); });
  connect(browse_, &QPushButton::clicked, this, &TWtfSetDlg::BrowseClick);
  FillControls();
}

TWtfSetDlg::~TWtfSetDlg() = default;

void TWtfSetDlg::FillControls() {
  const WtfDialogInput in = DialogTexts(edited_, shift_);
  // A mode above 2 selects File.
  mode_cb_->setCurrentIndex(std::min<int>(in.mode, 2));
  nspec_cb_->setCurrentText(QString::fromStdString(in.spectra));
  shift_edit_->setText(QString::fromStdString(in.shift));
  reference_->setChecked(in.reference);
  rise_edit_->setText(QString::fromStdString(in.rise));
  root_edit_->setText(QString::fromStdString(SetRootText(edited_)));
  z_start_->setText(QString::fromStdString(in.z_start));
  z_stop_->setText(QString::fromStdString(in.z_stop));
  z_ref_->setText(QString::fromStdString(in.z_ref));
  f_start_->setText(QString::fromStdString(in.start_freq));
  f_stop_->setText(QString::fromStdString(in.stop_freq));
  // This sets the groups' enabled state even when setting the index above did not change it and so
  // emitted no signal.
  ModeChanged();
}

void TWtfSetDlg::ModeChanged() {
  const bool file = mode_cb_->currentIndex() == kWtfFile;
  for (QWidget* w : {static_cast<QWidget*>(nspec_cb_), static_cast<QWidget*>(shift_edit_),
                     static_cast<QWidget*>(reference_), static_cast<QWidget*>(rise_edit_)})
    w->setEnabled(!file);
  files_->setEnabled(file);
}

QWidget* TWtfSetDlg::Control(int which) const {
  // Control maps each WtfControl value to a widget. The set root maps to the browse button because
  // the root field is read-only. Any other value returns nullptr.
  switch (static_cast<WtfControl>(which)) {
    case WtfControl::Spectra:
      return nspec_cb_;
    case WtfControl::Shift:
      return shift_edit_;
    case WtfControl::Rise:
      return rise_edit_;
    case WtfControl::Root:
      return browse_;
    case WtfControl::ZStart:
      return z_start_;
    case WtfControl::ZStop:
      return z_stop_;
    case WtfControl::ZRef:
      return z_ref_;
    case WtfControl::StartFreq:
      return f_start_;
    case WtfControl::StopFreq:
      return f_stop_;
  }
  return nullptr;
}

void TWtfSetDlg::OkClick() {
  WtfDialogInput in;
  in.mode = static_cast<std::uint8_t>(mode_cb_->currentIndex());
  in.spectra = nspec_cb_->currentText().toStdString();
  in.shift = shift_edit_->text().toStdString();
  in.reference = reference_->isChecked();
  in.rise = rise_edit_->text().toStdString();
  in.z_start = z_start_->text().toStdString();
  in.z_stop = z_stop_->text().toStdString();
  in.z_ref = z_ref_->text().toStdString();
  in.start_freq = f_start_->text().toStdString();
  in.stop_freq = f_stop_->text().toStdString();
  in.save_settings = save_cb_->isChecked();
  // When edit_->Ok names a refused control, the dialog stays open with focus on that control.
  // Otherwise the dialog closes as accepted.
  if (const std::optional<WtfControl> refused = edit_->Ok(in)) {
    if (QWidget* w = Control(static_cast<int>(*refused))) w->setFocus();
    return;
  }
  accept();
}

void TWtfSetDlg::CancelClick() {
  // QDialog::reject is called directly here, because calling this class's reject would come back
  // into CancelClick.
  edit_->Cancel();
  QDialog::reject();
}

void TWtfSetDlg::reject() {
  // Escape and the close button come through here, so edit_->Cancel runs for them as well.
  CancelClick();
}

void TWtfSetDlg::DefaultClick() {
  // Default changes the edited record, and the controls are then refilled from it.
  edit_->Default();
  FillControls();
}

void TWtfSetDlg::BrowseClick() {
  FileDialogRequest r;
  r.title = "Choose one file within a set";
  r.filter = SetFileFilter(edited_.SetExt);
  r.default_ext = "mls";
  r.directory = GeneralSetup().General.DataFolder;
  const std::optional<std::string> file = Dialogs().FileName(r);
  if (!file) return;
  // ChooseSetFile may change the two frequency texts in place. The fields are only updated when it
  // accepts the chosen file.
  std::string f1 = f_start_->text().toStdString(), f2 = f_stop_->text().toStdString();
  if (!edit_->ChooseSetFile(*file, f1, f2)) return;
  // The root text is read back from the edited record that ChooseSetFile changed.
  root_edit_->setText(QString::fromStdString(SetRootText(edited_)));
  f_start_->setText(QString::fromStdString(f1));
  f_stop_->setText(QString::fromStdString(f2));
}

}  // namespace vorn
