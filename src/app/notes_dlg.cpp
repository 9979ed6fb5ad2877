/*
 * Builds the Notes dialog from the window's notes, the company name and the saved print switches.
 * It keeps the notes text within kNotesCapacity bytes and hands back the switches and text through
 * Choice. EditNotes runs the dialog and stores the result.
 */
#include "app/notes_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_icons.h"
#include "files/notes_text.h"
#include "files/setup_file.h"
#include "files/window_messages.h"
#include "ui/technique_window.h"

namespace vorn {

TNotesDlg::TNotesDlg(const MeasurementWindow& window, const std::string& company,
                     const std::array<bool, 6>& print_switches, QWidget* parent)
    : QDialog(parent) {
  InitAppResources();
  setObjectName("TNotesDlg");
  setWindowTitle("Notes about measurement (check boxes to print):");
  setWindowIcon(AppIcon("notes"));
  setModal(true);
  const MeasurementNotes n = window.Notes();

  auto* grid = new QGridLayout;
  auto add = [this, grid](int row, const std::string& text, const char* name) {
    auto* box = new QCheckBox(this);
    box->setObjectName(name);
    auto* label = new QLabel(QString::fromStdString(text), this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(box, row, 0, Qt::AlignTop);
    grid->addWidget(label, row, 1);
    return std::pair{box, label};
  };
  // Switch order: measure, date, file name, company, settings, notes.
  auto [company_box, company_line] = add(0, NotesCompanyLine(company), "PrintCompany");
  auto [measure_box, measure_line] =
      add(1, NotesMeasureLine(window.windowTitle().toStdString()), "PrintMeasure");
  auto [file_box, file_line] = add(2, NotesFileLine(n.file_name), "PrintFileName");
  auto [date_box, date_line] = add(3, NotesDateLine(n.date), "PrintDate");
  auto [settings_box, settings_line] = add(4, n.settings, "PrintSettings");
  settings_line->setWordWrap(true);
  auto* notes_box = new QCheckBox("Notes:", this);
  notes_box->setObjectName("PrintNotes");
  // substr counts bytes, so stored notes longer than kNotesCapacity bytes are cut before they are
  // shown.
  memo_ = new QPlainTextEdit(QString::fromStdString(n.notes.substr(0, kNotesCapacity)), this);
  memo_->setObjectName("NotesMemo");
  memo_->setPlaceholderText("Enter Your Comment Here");
  memo_->setToolTip("Enter Your Comment Here");
  connect(memo_, &QPlainTextEdit::textChanged, this, &TNotesDlg::LimitMemo);
  grid->addWidget(notes_box, 5, 0, Qt::AlignTop);
  grid->addWidget(memo_, 5, 1);
  switches_ = {measure_box, date_box, file_box, company_box, settings_box, notes_box};
  lines_ = {company_line, measure_line, file_line, date_line, settings_line};
  for (std::size_t i = 0; i < 6; ++i) switches_[i]->setChecked(print_switches[i]);

  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("OkButton");
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("CancelButton");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  resize(560, 380);
}

void TNotesDlg::LimitMemo() {
  const QString text = memo_->toPlainText();
  // The limit counts UTF-8 bytes, not characters, so a character that takes two bytes uses two of
  // the allowed bytes.
  if (text.toStdString().size() <= kNotesCapacity) return;
  QString cut = text;
  while (cut.toStdString().size() > kNotesCapacity) cut.chop(1);
  // Blocks signals so that setPlainText does not start LimitMemo again through textChanged.
  const QSignalBlocker block(memo_);
  memo_->setPlainText(cut);
  // Puts the cursor back at the end, where typing goes on after the cut.
  memo_->moveCursor(QTextCursor::End);
}

NotesChoice TNotesDlg::Choice() const {
  NotesChoice c;
  for (std::size_t i = 0; i < 6; ++i) c.PrintSwitches[i] = switches_[i]->isChecked();
  c.Text = NotesText(memo_->toPlainText().toStdString());
  return c;
}

bool EditNotes(MeasurementWindow& window, QWidget* parent) {
  // A window without a measurement gets no dialog and returns false.
  if (!window.HoldsMeasurement()) return false;
  GeneralSettings& g = Setup().General;
  TNotesDlg dlg(window, g.CompanyName, g.PrintSwitches, parent);
  // Cancel leaves both the settings and the window unchanged.
  if (dlg.exec() != QDialog::Accepted) return false;
  const NotesChoice c = dlg.Choice();
  // The switches go into the shared general settings, so the next Notes dialog starts with them.
  g.PrintSwitches = c.PrintSwitches;
  window.SetComment(c.Text);
  return true;
}

}  // namespace vorn
