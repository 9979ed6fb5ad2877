#pragma once
// TTSInputDlg: the parameter input dialog ("T&S Parametrs Input"). Mode 0 asks for
// manufacturer, model and Re before a new computation; mode 1 for the cone diameter and
// the added mass, mode 2 for the diameter and the known volume. OK stores what converts
// into the main parameter block and warns about what does not, then closes in any case.

#include <QDialog>

#include "thiele_small/ts_input_rules.h"
#include "thiele_small/ts_params.h"

class QLabel;
class QLineEdit;

namespace vorn {

class TTSInputDlg : public QDialog {
  Q_OBJECT
 public:
  // The dialog for `mode`, writing into `main` on OK.
  TTSInputDlg(TSInputMode mode, TTSParams& main, QWidget* parent = nullptr);

  TSInputMode Mode() const { return mode_; }
  QLineEdit* Edit(int i) const { return edits_[i]; }
  QLabel* Label(int i) const { return labels_[i]; }

  // OK: the checks of the mode; a failed one shows "Invalid Input Values" (WARNING) and the
  // dialog still closes with OK.
  void accept() override;

 private:
  TSInputMode mode_;
  TTSParams& main_;
  QLabel* labels_[3] = {};
  QLineEdit* edits_[3] = {};
};

}  // namespace vorn
