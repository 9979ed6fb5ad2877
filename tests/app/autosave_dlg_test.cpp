/*
 * Tests the AutoSave settings dialog against a temporary data root and recording dialogs, so
 * messages and file requests are captured rather than shown. The fixture resets the first-opening
 * flag and the global definition before each test and clears it after, since the dialog edits that
 * global in place. The tests cover the first opening, OK's file-type check, fields that are not
 * numbers, and loading, saving, folder choice and Cancel.
 */
#include "app/autosave_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstring>

#include "app_test_support.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class AutoSaveDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    // Otherwise an earlier test's opening would count as the first, and the folder would not be
    // taken.
    TAutoSaveDlg::ResetFirstOpeningForTesting();
    AutoSaveDefinition() = TAutoSaveDefinition{};
    // A first opening replaces this with the folder it is given.
    AutoSaveDefinition().Path = (root / "data").string();
  }
  void TearDown() override { AutoSaveDefinition() = TAutoSaveDefinition{}; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // Each message is flattened to "caption: text" so whole lists can be compared in order.
    for (const auto& m : dialogs.Messages()) out.push_back(m.caption + ": " + m.text);
    return out;
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  // Declared after `dialogs`, so it is destroyed before the dialogs it points to.
  ScopedDialogs scoped{dialogs};
};

TEST_F(AutoSaveDlgTest, FirstOpeningTakesTheLastDataFolderAndShowsTheRecord) {
  const std::string folder = "/home/someone/measurements/2026";  // 31 characters
  {
    TAutoSaveDlg dlg(folder);
    EXPECT_EQ(dlg.windowTitle(), "AutoSave Settings");
    EXPECT_EQ(AutoSaveDefinition().Path, folder);
    // Too long to show whole: "..." then the folder without its first 6 characters.
    EXPECT_EQ(dlg.PathLabel()->text().toStdString(), "..." + folder.substr(6));
    EXPECT_EQ(dlg.StartEdit()->text(), "1.0");
    EXPECT_EQ(dlg.IncrementEdit()->text(), "1.0");
    EXPECT_EQ(dlg.TotalEdit()->text(), "10000");
    EXPECT_TRUE(dlg.SaveBinaryAction()->isChecked());
    EXPECT_FALSE(dlg.ExportAsciiAction()->isChecked());
    EXPECT_EQ(dlg.PointsCombo()->currentText(), "256 pts.");
    // Confirming keeps the record taken at the first opening.
    dlg.OkClick();
  }
  // A second opening keeps the definition's own Path and shows the current values, ignoring the
  // folder passed in.
  AutoSaveDefinition().Path = "/short";
  AutoSaveDefinition().Start = 2.5f;
  TAutoSaveDlg again(folder);
  EXPECT_EQ(AutoSaveDefinition().Path, "/short");
  EXPECT_EQ(again.PathLabel()->text(), "/short");
  EXPECT_EQ(again.StartEdit()->text(), "2.5");
}

TEST_F(AutoSaveDlgTest, OkNeedsAFileTypeAndTakesTheFields) {
  TAutoSaveDlg dlg("");
  dlg.show();
  // The change reaches the global definition at once.
  dlg.SaveBinaryAction()->setChecked(false);
  EXPECT_FALSE(AutoSaveDefinition().SaveBinary);
  dlg.OkClick();
  // With no file type chosen, OK warns and the dialog stays open.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"WARNING: Select, at least, one file type!"}));
  EXPECT_TRUE(dlg.isVisible());
  dlg.ExportAsciiAction()->setChecked(true);
  dlg.PointsCombo()->setCurrentIndex(2);
  // Emitted by hand because setCurrentIndex does not emit activated.
  emit dlg.PointsCombo()->activated(2);
  dlg.RootEdit()->setText("spk");
  dlg.StartEdit()->setText("2.5");
  dlg.IncrementEdit()->setText("0.5");
  // The 7 lands after the existing 10000, and the total is taken over at once.
  QTest::keyClicks(dlg.TotalEdit(), "7");
  EXPECT_EQ(AutoSaveDefinition().TotalNumber, 100007);  // taken over at every change
  dlg.OkClick();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const TAutoSaveDefinition& d = AutoSaveDefinition();
  EXPECT_EQ(d.RootName, "spk");
  EXPECT_EQ(d.Start, 2.5f);
  EXPECT_EQ(d.Increment, 0.5f);
  EXPECT_TRUE(d.ExportAscii);
  EXPECT_EQ(d.MlsExportPoints, 2);
  EXPECT_EQ(AutoSaveBase(d, 2).filename(), "spk 350");
}

TEST_F(AutoSaveDlgTest, FieldsThatAreNotNumbers) {
  TAutoSaveDlg dlg("");
  dlg.show();
  // Only digits, ".", "-" reach the fields from the keyboard.
  QTest::keyClicks(dlg.StartEdit(), "x");
  // A letter is rejected and the field keeps its text.
  EXPECT_EQ(dlg.StartEdit()->text(), "1.0");
  // A total that is not a whole number keeps the previous value and says so when left.
  dlg.TotalEdit()->selectAll();
  // A lone "-" is not an integer, so the total stays 10000.
  QTest::keyClicks(dlg.TotalEdit(), "-");
  EXPECT_EQ(AutoSaveDefinition().TotalNumber, 10000);
  // Leaving the field restores the kept value and reports the integer error, which is the first
  // message below.
  emit dlg.TotalEdit()->editingFinished();
  EXPECT_EQ(dlg.TotalEdit()->text(), "10000");
  // A start that is not a number: the root name is taken, start and increment stay, and
  // the dialog closes as confirmed.
  dlg.RootEdit()->setText("amp");
  dlg.StartEdit()->setText("1..2");
  dlg.IncrementEdit()->setText("3");
  // The bad start is reported, yet the dialog is accepted; only the root name is taken and even
  // the valid increment is not.
  dlg.OkClick();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"ERROR: '-' is not a valid integer value",
                                      "ERROR: '1..2' is not a valid floating point value"}));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(AutoSaveDefinition().RootName, "amp");
  EXPECT_EQ(AutoSaveDefinition().Start, 1.0f);
  EXPECT_EQ(AutoSaveDefinition().Increment, 1.0f);
}

TEST_F(AutoSaveDlgTest, DefinitionFilesFolderAndCancel) {
  TAutoSaveDefinition other;
  other.Path = "/mnt/lab";
  other.RootName = "woofer";
  other.Start = 3.0f;
  other.TotalNumber = 12;
  std::vector<std::uint8_t> bytes = EncodeAutoSaveDefinition(other);
  // The file claims version 600 and is padded to 600 bytes with 0x55; loading still shows the
  // record's fields.
  test::Put<std::int32_t>(bytes, 0, 600);
  bytes.resize(600, 0x55);
  WriteFileAtomic(root / "data/woofer.asd", bytes);

  // Snapshot for the Cancel check at the end.
  const TAutoSaveDefinition before = AutoSaveDefinition();
  TAutoSaveDlg dlg((root / "data").string());
  dialogs.QueueFileName((root / "data/woofer.asd").string());
  dlg.LoadClick();
  EXPECT_EQ(dialogs.FileRequests().back().filter, "Autosave definition files (*.asd)");
  EXPECT_EQ(dialogs.FileRequests().back().default_ext, "asd");
  EXPECT_EQ(dialogs.FileRequests().back().directory, (root / "data").string());
  EXPECT_EQ(dlg.RootEdit()->text(), "woofer");
  EXPECT_EQ(dlg.StartEdit()->text(), "3.0");
  EXPECT_EQ(dlg.TotalEdit()->text(), "12");
  EXPECT_EQ(dlg.PathLabel()->text(), "/mnt/lab");

  dialogs.QueueFileName((root / "copy").string());
  dlg.SaveClick();
  EXPECT_EQ(dialogs.FileRequests().back().title, "Save As");
  // The saved bytes equal a fresh encoding of the loaded definition, not the padded file read, and
  // ".asd" is appended to the chosen name.
  EXPECT_EQ(ReadFileBytes(root / "copy.asd"), EncodeAutoSaveDefinition(other));
  EXPECT_EQ(*dlg.ChosenFile(), (root / "copy.asd").string());

  dialogs.QueueFileName("/srv/results");
  dlg.BrowseClick();
  EXPECT_TRUE(dialogs.FileRequests().back().folder);
  EXPECT_EQ(dialogs.FileRequests().back().title, "Choose Folder");
  // The folder chooser starts in the path loaded from the file.
  EXPECT_EQ(dialogs.FileRequests().back().directory, "/mnt/lab");
  EXPECT_EQ(AutoSaveDefinition().Path, "/srv/results");

  // Cancel undoes the load and the folder choice, restoring the definition as it was before
  // opening.
  dlg.CancelClick();
  EXPECT_EQ(EncodeAutoSaveDefinition(AutoSaveDefinition()), EncodeAutoSaveDefinition(before));
}

}  // namespace
}  // namespace vorn
