/*
 * Builds and runs the Microphone Settings dialog: a grid with one row per input holding the
 * sensitivity field, the correction check box and an Import button. The fields start from
 * MicDialogInitialFields when the dialog is built. OK collects them through Fields and hands them
 * to ApplyMicDialog, which decides what is stored, and then closes the dialog. Import reads a
 * calibration file into that input's table and ticks its correction box only when the import
 * succeeds. ExecMicDialog shows the dialog modally.
 */
#include "app/mic_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_icons.h"
#include "files/user_dialogs.h"
#include "hardware/mic_tables.h"
#include "interchange/mic_calibration.h"
#include "ui/file_errors.h"

namespace vorn {

namespace {

// Tooltip for a correction box, naming the table file that MicTablePath gives for the input and
// the channel letter.
QString CorrectionHint(MicInput input, const char* channel) {
  const QString file = QString::fromStdString(MicTablePath(input).string());
  return QStringLiteral("Subtract the response in %1 from channel %2's acoustic measurements")
      .arg(file, channel);
}

}  // namespace

TMicDlg::TMicDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TMicDlg");
  setWindowTitle(kMicDialogCaption);
  // ActiveHelpContext reads this property while the dialog is the modal window in front, so F1
  // opens help page 5350.
  setProperty("help_context", 5350);
  setWindowIcon(AppIcon("microphone"));
  const MicDialogFields f = MicDialogInitialFields();

  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  // The new edit and check box are handed back through the reference parameters, which is how the
  // calls below fill the sens_ and corr_ members.
  auto add_row = [this, grid](int row, const char* label, const std::string& value,
                              const char* check, bool on, QLineEdit*& edit, QCheckBox*& box) {
    edit = new QLineEdit(QString::fromStdString(value), this);
    edit->setAlignment(Qt::AlignRight);
    // The field is as wide as "0000000.00" plus 12 pixels, so a value with seven integer digits
    // and two decimals shows without scrolling.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 12);
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    box = new QCheckBox(check, this);
    box->setChecked(on);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    // Column 2 is a 16-pixel gap before the check box; the Import button of the same row goes into
    // column 4.
    grid->addItem(new QSpacerItem(16, 0), row, 2);
    grid->addWidget(box, row, 3);
  };
  auto add_import = [this, grid](int row, MicInput input, const char* name) {
    auto* b = new QPushButton("Import...", this);
    b->setObjectName(name);
    b->setToolTip(QStringLiteral("Read a microphone calibration file into %1")
                      .arg(QString::fromStdString(MicTablePath(input).filename().string())));
    // `input` is captured by value, so each button imports into its own input's table.
    connect(b, &QPushButton::clicked, this, [this, input] { ImportClick(input); });
    grid->addWidget(b, row, 4);
    return b;
  };
  add_row(0, "CHA Mic Sensitivity mV/Pa", f.sensitivity_a, "CHA Mic Correction", f.correction_a,
          sens_a_, corr_a_);
  add_row(1, "CHB Mic Sensitivity mV/Pa", f.sensitivity_b, "CHB Mic Correction", f.correction_b,
          sens_b_, corr_b_);
  import_a_ = add_import(0, MicInput::A, "ImportA");
  import_b_ = add_import(1, MicInput::B, "ImportB");
  sens_a_->setObjectName("SensitivityA");
  sens_b_->setObjectName("SensitivityB");
  corr_a_->setObjectName("CorrectionA");
  corr_b_->setObjectName("CorrectionB");
  corr_a_->setToolTip(CorrectionHint(MicInput::A, "A"));
  corr_b_->setToolTip(CorrectionHint(MicInput::B, "B"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &TMicDlg::OkClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // The dialog keeps the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

MicDialogFields TMicDlg::Fields() const {
  MicDialogFields f;
  f.sensitivity_a = sens_a_->text().toStdString();
  f.sensitivity_b = sens_b_->text().toStdString();
  f.correction_a = corr_a_->isChecked();
  f.correction_b = corr_b_->isChecked();
  return f;
}

void TMicDlg::ImportClick(MicInput input) {
  FileDialogRequest req;
  req.title = "Import Microphone Calibration";
  req.filter = "Microphone calibration files (*.txt *.frd *.cal);;All files (*)";
  req.default_ext = "txt";
  const std::optional<std::string> path = Dialogs().FileName(req);
  // A cancelled file dialog changes nothing.
  if (!path) return;
  // The box is ticked only when the import returns true; a file that fails is reported by
  // ShowingFileErrors and leaves the box unchanged.
  if (ShowingFileErrors([&] { ImportMicCalibration(*path, input); }))
    (input == MicInput::A ? corr_a_ : corr_b_)->setChecked(true);
}

void TMicDlg::OkClick() {
  // The dialog closes even when ApplyMicDialog keeps only part of the fields.
  ApplyMicDialog(Fields());
  accept();
}

bool ExecMicDialog(QWidget* parent) {
  TMicDlg dlg(parent);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace vorn
