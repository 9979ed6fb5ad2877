// The "Microphone Settings" dialog driven as a user would: typed fields, ticked boxes,
// OK and Cancel, opened from the main window; then its effect on an MLS measurement in
// dBSPL in the virtual lab.
#include "app/mic_dlg.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/main_form.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "hardware/mic_tables.h"
#include "hardware/microphone.h"
#include "mls/ui/mls_main_form.h"
#include "test_support.h"

namespace vorn {
namespace {

class MicDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    // Empty files clear both tables; then no file is left behind.
    for (MicInput in : {MicInput::A, MicInput::B}) test::WriteText(MicTablePath(in), "");
    LoadMicTables();
    for (MicInput in : {MicInput::A, MicInput::B}) {
      std::filesystem::remove(MicTablePath(in));
      SetMicSensitivity(in, kDefaultMicSensitivity);
      SetMicCorrection(in, false);
    }
  }
  void TearDown() override {
    for (MicInput in : {MicInput::A, MicInput::B}) {
      SetMicSensitivity(in, kDefaultMicSensitivity);
      SetMicCorrection(in, false);
    }
  }

  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  static void Press(QDialog& dlg, QDialogButtonBox::StandardButton which) {
    QPushButton* b = dlg.findChild<QDialogButtonBox*>()->button(which);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    if (dlg.isVisible()) {  // a dialog left open would hang the test
      ADD_FAILURE() << "the dialog is still open";
      dlg.reject();
    }
  }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(MicDlgTest, DecimalCommaIsRefusedButTheCorrectionFlagsAreStored) {
  SetMicSensitivity(MicInput::A, 20.0f);
  SetMicSensitivity(MicInput::B, 31.5f);
  // Table B holds a file's points; then the file goes away.
  test::WriteText(MicTablePath(MicInput::B), "100 1.5 0\n1000 2.5 0\n");
  LoadMicTables();
  std::filesystem::remove(MicTablePath(MicInput::B));
  const MicCorrectionTable table_b = MicTable(MicInput::B);
  ASSERT_FLOAT_EQ(table_b[2].value1, 2.5f);

  TMicDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Microphone Settings");
  EXPECT_EQ(dlg.SensitivityA()->text(), "20.00");
  EXPECT_EQ(dlg.SensitivityB()->text(), "31.50");
  EXPECT_FALSE(dlg.CorrectionA()->isChecked());
  Type(dlg.SensitivityA(), "12,5");
  QTest::mouseClick(dlg.CorrectionB(), Qt::LeftButton);
  Press(dlg, QDialogButtonBox::Ok);

  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Input Values");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::A), 20.0f);
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::B), 31.5f);
  EXPECT_FALSE(MicCorrection(MicInput::A));
  EXPECT_TRUE(MicCorrection(MicInput::B));
  // No micB.cal: table B stays as it was and is what channel B's measurements subtract.
  EXPECT_EQ(0, std::memcmp(MicTable(MicInput::B).data(), table_b.data(), sizeof(table_b)));
  EXPECT_EQ(MicCorrectionFor(1).size(), 4u);  // 1 Hz, the two points, 24 kHz
  EXPECT_TRUE(MicCorrectionFor(0).empty());
}

TEST_F(MicDlgTest, OkFromTheMainWindowStoresBothAndReloadsTheTables) {
  TMainForm form(HardwareStart{"none", ""});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_TRUE(form.Action("mic_settings")->isEnabled());
  auto* bar = form.findChild<QToolBar*>("MainToolBar");
  QWidget* button = bar->widgetForAction(form.Action("mic_settings"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Mic Settings");

  // An edited file is read when OK is pressed, not only at start.
  test::WriteText(MicTablePath(MicInput::A), "Freq dB deg\n50 -1.25 10\n5000 0.75 -20\n");
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TMicDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    Type(dlg->SensitivityA(), "12.5");
    Type(dlg->SensitivityB(), "50");
    QTest::mouseClick(dlg->CorrectionA(), Qt::LeftButton);
    Press(*dlg, QDialogButtonBox::Ok);
  });
  QTest::keyClick(&form, Qt::Key_F1, Qt::ShiftModifier);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::A), 12.5f);
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::B), 50.0f);
  EXPECT_TRUE(MicCorrection(MicInput::A));
  EXPECT_FALSE(MicCorrection(MicInput::B));
  const auto used = MicCorrectionFor(2);  // "CH BAL" uses microphone A
  ASSERT_EQ(used.size(), 4u);
  EXPECT_FLOAT_EQ(used[1].frequency, 50.0f);
  EXPECT_FLOAT_EQ(used[1].value1, -1.25f);
  EXPECT_FLOAT_EQ(used[2].value2, -20.0f);
  EXPECT_TRUE(MicCorrectionFor(1).empty());
}

TEST_F(MicDlgTest, CancelKeepsEverything) {
  SetMicSensitivity(MicInput::B, 8.0f);
  test::WriteText(MicTablePath(MicInput::A), "100 1 0\n");
  TMicDlg dlg;
  dlg.show();
  Type(dlg.SensitivityA(), "99");
  Type(dlg.SensitivityB(), "abc");
  QTest::mouseClick(dlg.CorrectionA(), Qt::LeftButton);
  QTest::mouseClick(dlg.CorrectionB(), Qt::LeftButton);
  Press(dlg, QDialogButtonBox::Cancel);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::A), kDefaultMicSensitivity);
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::B), 8.0f);
  EXPECT_FALSE(MicCorrection(MicInput::A));
  EXPECT_FALSE(MicCorrection(MicInput::B));
  EXPECT_EQ(MicTable(MicInput::A)[0].frequency, 0.0f);  // the file was not read
}

// The MLS window's level at 1 kHz through a wire, in dBSPL.
double MlsLevelAt1k(TMainForm& form, TMlsMainForm& mls) {
  QTest::keyClick(&form, Qt::Key_G);
  EXPECT_TRUE(test::MeasurementEnds(&mls));
  EXPECT_TRUE(mls.HoldsMeasurement());
  const TCurveRecord& c = mls.FreqGraph()->MainInput;
  const double pos = std::log(1000.0 / c.FirstX) / std::log(c.LastX / c.FirstX) * 2048.0;
  return c.Points[std::lround(pos)];
}

TEST_F(MicDlgTest, MlsMeasurementInDbsplFollowsTheDialog) {
  const TechniqueWindows windows;
  TMainForm form(HardwareStart{"sim", "wire"});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
  auto* mls = dynamic_cast<TMlsMainForm*>(form.TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  // The MLS settings are process-wide: the next test finds them as they were.
  struct Restore {
    TMlsSettings edited = MlsProcess().settings.edited;
    ~Restore() { MlsProcess().settings.edited = edited; }
  } restore;
  MlsProcess().settings.edited.Unit = kMlsDbspl;
  MlsProcess().settings.edited.Channel = 0;

  // 0 dBu (0.775 V) on a 17 mV/Pa microphone is 45.6 Pa.
  const double before = MlsLevelAt1k(form, *mls);
  EXPECT_NEAR(before, 20.0 * std::log10(0.775 / 0.017 / 20e-6), 0.15);

  // Twice the sensitivity reads 6.02 dB less; a flat +3 dB correction 3 dB less again.
  test::WriteText(MicTablePath(MicInput::A), "20 3 0\n1000 3 0\n20000 3 0\n");
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TMicDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    Type(dlg->SensitivityA(), "34");
    QTest::mouseClick(dlg->CorrectionA(), Qt::LeftButton);
    dlg->OkClick();
  });
  form.Action("mic_settings")->trigger();
  EXPECT_FLOAT_EQ(MicSensitivity(MicInput::A), 34.0f);
  // The main window has the keyboard again once the modal dialog is gone.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_NEAR(MlsLevelAt1k(form, *mls) - before, -20.0 * std::log10(2.0) - 3.0, 0.02);
  form.close();
}

// A maker's calibration file through "Import...": its points, with the sensitivity factor
// of its first line added, become the input's table and the correction is ticked; a
// damaged file is named with its line and changes nothing.
TEST_F(MicDlgTest, ImportTakesACalibrationFileIntoTheInputsTable) {
  test::TempDir dir;
  test::WriteText(dir / "mic.txt",
                  "\"Sens Factor =-1.5dB, SERNO: 1234567\"\r\n20 -2.0\r\n1000 0.0\r\n"
                  "20000 3.0\r\n");
  test::WriteText(dir / "bad.txt", "20 -2.0\n1000 zero\n");
  TMicDlg dlg;
  dlg.show();
  ASSERT_NE(dlg.ImportB(), nullptr);
  dialogs.QueueFileName((dir / "bad.txt").string());
  QTest::mouseClick(dlg.ImportB(), Qt::LeftButton);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages()[0].text.find("bad.txt, line 2"), std::string::npos)
      << dialogs.Messages()[0].text;
  EXPECT_FALSE(std::filesystem::exists(MicTablePath(MicInput::B)));
  EXPECT_FALSE(dlg.CorrectionB()->isChecked());

  dialogs.QueueFileName((dir / "mic.txt").string());
  QTest::mouseClick(dlg.ImportB(), Qt::LeftButton);
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests().back().title, "Import Microphone Calibration");
  EXPECT_TRUE(dlg.CorrectionB()->isChecked());
  EXPECT_FALSE(dlg.CorrectionA()->isChecked());
  ASSERT_TRUE(std::filesystem::exists(MicTablePath(MicInput::B)));
  const MicCorrectionTable& t = MicTable(MicInput::B);
  // Point 0 is the table's own; then the file's points, each 1.5 dB lower.
  EXPECT_FLOAT_EQ(t[1].frequency, 20.0f);
  EXPECT_FLOAT_EQ(t[1].value1, -3.5f);
  EXPECT_FLOAT_EQ(t[2].value1, -1.5f);
  EXPECT_FLOAT_EQ(t[3].value1, 1.5f);
  Press(dlg, QDialogButtonBox::Ok);
  EXPECT_TRUE(MicCorrection(MicInput::B));
}

}  // namespace
}  // namespace vorn
