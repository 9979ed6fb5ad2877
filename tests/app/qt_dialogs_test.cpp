/*
 * Tests QtDialogs.Message, which shows a caption and text in a message box and returns the button
 * the user pressed, with line breaks normalised by DialogText.
 */
#include "app/qt_dialogs.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "app_test_support.h"

namespace vorn {
namespace {

TEST(QtDialogs, MessageBoxShowsCaptionTextAndReturnsTheButtonPressed) {
  test::QtApp();
  QtDialogs dialogs;
  QString title, text;
  // Message blocks until the box closes, so each press has to be queued before its call.
  auto press = [&](QMessageBox::StandardButton which) {
    QTimer::singleShot(0, [&title, &text, which] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      box->button(which)->click();
    });
  };
  press(QMessageBox::Cancel);
  EXPECT_EQ(dialogs.Message("one\r\ntwo", "WARNING!", MsgButtons::OkCancel), MsgAnswer::Cancel);
  EXPECT_EQ(title, "WARNING!");
  // The CRLF in the text reaches the box as a single newline.
  EXPECT_EQ(text, "one\ntwo");
  press(QMessageBox::No);
  EXPECT_EQ(dialogs.Message("Print Graph 1?", "INFO", MsgButtons::YesNo), MsgAnswer::No);
  press(QMessageBox::Ok);
  EXPECT_EQ(dialogs.Message("done", "INFO", MsgButtons::Ok), MsgAnswer::Ok);
}

TEST(QtDialogs, LineBreaksOfEitherOrderBecomeOne) {
  // Each of CRLF, LFCR and a lone CR becomes one LF.
  EXPECT_EQ(DialogText("a\r\nb\n\rc\rd"), "a\nb\nc\nd");
}

}  // namespace
}  // namespace vorn
