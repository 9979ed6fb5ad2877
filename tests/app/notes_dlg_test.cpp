/*
 * Tests for the Notes dialog that EditNotes opens modally over a measurement window. Because
 * EditNotes blocks until the dialog closes, WhenShown first queues a zero-delay timer; the timer
 * runs inside the dialog's own event loop, finds the active modal widget, checks or edits it, then
 * clicks a named button. OK stores the six print switches in the general setup and hands the memo
 * to the window as one Comment call. Cancel leaves both untouched. The main window's "notes"
 * action shows the dialog only for a window that holds a measurement.
 */
#include "app/notes_dlg.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/main_form.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

class NotesWindow : public test::RecordingWindow {
 public:
  // The dialog's "Measure" line is built from this window title.
  NotesWindow() : RecordingWindow(Technique::Mls) { setWindowTitle("MLS - Frequency Response"); }
  MeasurementNotes Notes() const override {
    // Fixed notes: the file name and settings text reappear verbatim as dialog lines, and the last
    // field becomes the memo's starting text.
    return {"spk 100.mls", 45000.5, "Size 16k  Rate 48000", "first note"};
  }
};

class NotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    // Every test starts from a default setup, so one test's stored switches cannot leak into the
    // next.
    vorn::Setup() = SetupRecord{};
    vorn::Setup().General.CompanyName = "Acme Audio";
    // These switch values are the ones the first test expects the dialog to show ticked.
    vorn::Setup().General.PrintSwitches = {true, false, true, false, true, false};
  }
  // Runs `edit` on the Notes dialog while it is shown, then presses `button`.
  static void WhenShown(const std::function<void(TNotesDlg&)>& edit, const char* button,
                        bool* shown) {
    // A zero delay is enough: the timer only fires once EditNotes has entered the modal loop.
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<TNotesDlg*>(QApplication::activeModalWidget());
      *shown = d != nullptr;
      // With no Notes dialog open, nothing is clicked and `*shown` stays false, which lets a test
      // detect that the dialog never appeared.
      if (!d) return;
      edit(*d);
      // The button is looked up by object name, so a renamed button would make this pointer null.
      d->findChild<QPushButton*>(button)->click();
    });
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(NotesTest, ShowsTheWindowsLinesAndTheSwitches) {
  NotesWindow w;
  bool shown = false;
  WhenShown(
      [](TNotesDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Notes about measurement (check boxes to print):");
        EXPECT_EQ(d.Line(0)->text(), "Company  :  Acme Audio");
        EXPECT_EQ(d.Line(1)->text(), "Measure  :  MLS - Frequency Response");
        EXPECT_EQ(d.Line(2)->text(), "File Name:  spk 100.mls");
        EXPECT_EQ(d.Line(3)->text(), "Date         :  15-03-2023          Time : 12.00.00");
        EXPECT_EQ(d.Line(4)->text(), "Size 16k  Rate 48000");
        EXPECT_EQ(d.Memo()->toPlainText(), "first note");
        EXPECT_EQ(d.Memo()->placeholderText(), "Enter Your Comment Here");
        // The switches are indexed in this order: Measure, Date, FileName, Company, Settings,
        // Notes.
        const char* names[] = {"PrintMeasure", "PrintDate",     "PrintFileName",
                               "PrintCompany", "PrintSettings", "PrintNotes"};
        const bool want[] = {true, false, true, false, true, false};
        for (int i = 0; i < 6; ++i) {
          EXPECT_EQ(d.Switch(i)->objectName(), names[i]);
          EXPECT_EQ(d.Switch(i)->isChecked(), want[i]) << names[i];
        }
        // Ticking Date and Notes and clearing Measure turns the stored {T,F,T,F,T,F} into
        // {F,T,T,F,T,T}.
        d.Switch(1)->setChecked(true);
        d.Switch(5)->setChecked(true);
        d.Switch(0)->setChecked(false);
        // The memo holds at most 255 characters: 300 typed characters are cut to 255.
        d.Memo()->setPlainText(QString(300, QChar('x')));
        EXPECT_EQ(d.Memo()->toPlainText().size(), 255);
      },
      "OkButton", &shown);
  // EditNotes returns true when the dialog closes with OK.
  EXPECT_TRUE(EditNotes(w, nullptr));
  EXPECT_TRUE(shown);
  EXPECT_EQ(vorn::Setup().General.PrintSwitches,
            (std::array<bool, 6>{false, true, true, false, true, true}));
  // The window receives the memo once; the recorder keeps its text in the `path` field.
  const auto comments = w.Calls(test::Op::Comment);
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0].path, std::string(255, 'x'));
}

TEST_F(NotesTest, CancelChangesNothing) {
  NotesWindow w;
  const auto before = vorn::Setup().General.PrintSwitches;
  bool shown = false;
  WhenShown(
      [](TNotesDlg& d) {
        d.Switch(3)->setChecked(true);
        d.Memo()->setPlainText("changed");
      },
      "CancelButton", &shown);
  // Cancel makes EditNotes return false, and the ticked switch and new memo are dropped.
  EXPECT_FALSE(EditNotes(w, nullptr));
  EXPECT_TRUE(shown);
  EXPECT_EQ(vorn::Setup().General.PrintSwitches, before);
  EXPECT_TRUE(w.Calls(test::Op::Comment).empty());
}

TEST_F(NotesTest, FromTheMainWindowOnlyForAWindowWithAMeasurement) {
  NotesWindow* w = nullptr;
  // The factory stores the window it creates in `w`, so the test can reach the window the main
  // form opens.
  RegisterMeasurementWindow(Technique::Mls, [&w] { return w = new NotesWindow; });
  {
    TMainForm form(HardwareStart{"none", ""});
    form.show();
    // With no measurement window open, the action is disabled.
    EXPECT_FALSE(form.Action("notes")->isEnabled());
    form.OpenTechnique(Technique::Mls);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(form.Action("notes")->isEnabled());
    // With `holds` false the window has no measurement, so triggering the action shows no dialog.
    w->holds = false;
    bool shown = true;
    WhenShown([](TNotesDlg&) {}, "OkButton", &shown);
    form.Action("notes")->trigger();
    // No modal loop ran, so the queued timer only fires here; it finds no dialog and sets `shown`
    // to false.
    QApplication::processEvents();
    EXPECT_FALSE(shown);  // closed without being shown
    w->holds = true;
    WhenShown([](TNotesDlg& d) { d.Memo()->setPlainText("to the window"); }, "OkButton", &shown);
    form.Action("notes")->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(w->Calls(test::Op::Comment).size(), 1u);
    EXPECT_EQ(w->Calls(test::Op::Comment)[0].path, "to the window");
  }
  // Removing the factory keeps later tests from creating this recording window.
  UnregisterMeasurementWindow(Technique::Mls);
}

}  // namespace
}  // namespace vorn
