/*
 * Builds the three-row input dialog from the captions of its mode. On OK it hands the typed texts
 * to the input rules, which write straight into the caller's TTSParams. A row whose caption is
 * empty is still built but hidden, so Edit(2) exists in every mode.
 */
#include "thiele_small/ui/ts_input_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "files/user_dialogs.h"

namespace vorn {

TTSInputDlg::TTSInputDlg(TSInputMode mode, TTSParams& main, QWidget* parent)
    : QDialog(parent), mode_(mode), main_(main) {
  setObjectName("TTSInputDlg");
  setWindowTitle("T&S Parametrs Input");
  setModal(true);
  const TSInputLabels l = TsInputLabels(mode);
  const char* captions[3] = {l.first, l.second, l.third};
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(captions[i], this);
    edits_[i] = new QLineEdit(this);
    edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
    form->addRow(labels_[i], edits_[i]);
    // Only the new computation has a third entry (Re).
    const bool hidden = captions[i][0] == '\0';
    // Only the first character of the caption is tested, so an empty caption string is what hides
    // the row.
    labels_[i]->setVisible(!hidden);
    edits_[i]->setVisible(!hidden);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TTSInputDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TTSInputDlg::reject);
  layout->addWidget(buttons);
  edits_[0]->setFocus();
}

void TTSInputDlg::accept() {
  auto text = [this](int i) { return edits_[i]->text().toStdString(); };
  // Mode 0 reads all three edits; any other mode reads only the first two and ignores the third.
  const std::optional<std::string> warning =
      mode_ == kTsInputNew ? ApplyNewComputationInput(main_, text(0), text(1), text(2))
                           : ApplySecondInput(main_, mode_, text(0), text(1));
  if (warning) ShowMessage(*warning, kTsInvalidInputCaption);
  // The dialog is accepted even after a warning, so exec() returns Accepted and the caller goes on
  // with whatever was stored.
  QDialog::accept();
}

}  // namespace vorn
