#pragma once
// Working the processing tools' dialog from a test: typing into its edits, and letting a
// test act in the modal dialog that a button or menu command opens.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

#include "processing/ui/math_dlg.h"

namespace vorn::test {

inline void TypeInto(QLineEdit* e, const QString& text) {
  e->clear();
  QTest::keyClicks(e, text);
}

// Runs `open` (which shows the dialog modally) while `use` works the dialog; a dialog still
// open afterwards is cancelled. True when the dialog was seen.
inline bool WithMathDlg(const std::function<void()>& open,
                        const std::function<void(TMathDlg&)>& use) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TMathDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    use(*dlg);
    if (dlg->isVisible()) dlg->CancelClick();
  });
  open();
  return seen;
}

}  // namespace vorn::test
