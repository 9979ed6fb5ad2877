// The processing tools' dialog in both configurations: toolbar, pages and edits per
// operation, the unit Ohm, OK, Cancel, Save and Load.
#include "processing/ui/math_dlg.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "files/record_io.h"
#include "processing/process_engine.h"
#include "processing/process_rules.h"
#include "processing/ui/math_dlg_driver.h"
#include "qt_test_support.h"

namespace vorn {
namespace {

// Make builds the dialog over record_, so clicks and loads change record_ directly. The execute
// callback counts its calls and returns execute_ok_. Each dialog is shown so that visibility
// checks are meaningful.
class MathDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { test::App(); }
  std::unique_ptr<TMathDlg> Make(ProcessTechnique t, std::uint8_t unit = 1) {
    auto d = std::make_unique<TMathDlg>(
        t, record_, unit,
        [this] {
          ++executed_;
          return execute_ok_;
        },
        root_ / "data");
    d->show();
    return d;
  }
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  TProcessRecord record_;
  int executed_ = 0;
  bool execute_ok_ = true;
};

// One dialog class is set up by technique: object name, title and tool tips differ. Sin has no
// FilterTB, which leaves 14 buttons instead of 15.
TEST_F(MathDlgTest, TwoConfigurationsOfOneToolbar) {
  const auto mls = Make(ProcessTechnique::Mls);
  EXPECT_EQ(mls->objectName(), "TMlsMathDlg");
  EXPECT_EQ(mls->windowTitle(), "MLS Processing Tools");
  const auto sin = Make(ProcessTechnique::Sin);
  EXPECT_EQ(sin->objectName(), "TSinMathDlg");
  EXPECT_EQ(sin->windowTitle(), "Sinusoidal Processing Tools");
  EXPECT_EQ(sin->Button("FilterTB"), nullptr);
  EXPECT_EQ(sin->Button("OpenTB")->toolTip(), "Load a Sinusoidal Process file");
  EXPECT_EQ(mls->Button("SaveTB")->toolTip(), "Save a MLS Process file");
  // Left to right: the operations in code order, then Open and Save.
  auto order = [](const TMathDlg& d) {
    QStringList names;
    QWidget* bar = d.findChild<QWidget*>("MathToolBar");
    QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    // Buttons are sorted by x position so the check is on the left-to-right order on screen, not
    // the order of child creation.
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    for (QToolButton* b : buttons) names << b->objectName();
    return names;
  };
  EXPECT_EQ(order(*mls), QStringList({"AddTB", "SubTB", "MulTB", "DivTB", "dBShiftTB", "DivJWTB",
                                      "MulJWTB", "SplTB", "FilterTB", "TimeShiftTB", "MergeTB",
                                      "CiTB", "CvTB", "OpenTB", "SaveTB"}));
  EXPECT_EQ(order(*sin).size(), 14);
  EXPECT_EQ(mls->Button("MergeTB")->toolTip(), "Merge");
}

TEST_F(MathDlgTest, EachOperationShowsItsEdits) {
  const auto d = Make(ProcessTechnique::Mls);
  // A click sets record_.Code at once. Value operations use page 0 and file operations page 1;
  // Merge also switches the source to file.
  QTest::mouseClick(d->Button("FilterTB"), Qt::LeftButton);
  EXPECT_EQ(record_.Code, kProcFilter);
  EXPECT_EQ(d->Page(), 0);
  EXPECT_EQ(d->Label("ValueLabel1")->text(), "Freq [Hz]");
  EXPECT_EQ(d->Label("ValueLabel2")->text(), "BW [Oct]");
  EXPECT_TRUE(d->Edit("ValueEdit2")->isVisibleTo(d.get()));
  QTest::mouseClick(d->Button("dBShiftTB"), Qt::LeftButton);
  EXPECT_EQ(d->Label("ValueLabel1")->text(), "Val [dB]");
  EXPECT_FALSE(d->Edit("ValueEdit2")->isVisibleTo(d.get()));
  QTest::mouseClick(d->Button("MergeTB"), Qt::LeftButton);
  EXPECT_EQ(d->Page(), 1);
  EXPECT_EQ(record_.Source, kSourceFile);
  EXPECT_EQ(d->Label("FileLabel1")->text(), "Trans Freq [Hz]");
  EXPECT_TRUE(d->Edit("FileEdit1")->isVisibleTo(d.get()));
  // Arithmetic on the "File" page: the file alone, no third value.
  QTest::mouseClick(d->Button("AddTB"), Qt::LeftButton);
  EXPECT_EQ(d->Page(), 1);
  EXPECT_FALSE(d->Edit("FileEdit1")->isVisibleTo(d.get()));
  EXPECT_TRUE(d->Edit("FileEdit2")->isVisibleTo(d.get()));
  EXPECT_EQ(d->Label("ValueLabel1")->text(), "Real");
  EXPECT_EQ(d->Label("ValueLabel2")->text(), "Imag");
  // The numeric edits take digits, "-" and "." only.
  test::TypeInto(d->Edit("ValueEdit1"), "-1x2.5e");
  EXPECT_EQ(d->Edit("ValueEdit1")->text(), "-12.5");
}

// Starting at unit 5 with kProcCv, the constructor replaces the code with kProcAdd and checks
// AddTB. The five tools that unit 5 cannot use are disabled.
TEST_F(MathDlgTest, OhmTakesAwayCalculatorsShiftAndFilter) {
  record_.Code = kProcCv;
  const auto d = Make(ProcessTechnique::Mls, 5);
  EXPECT_EQ(record_.Code, kProcAdd);
  EXPECT_TRUE(d->Button("AddTB")->isChecked());
  for (const char* n : {"CiTB", "CvTB", "dBShiftTB", "SplTB", "FilterTB"})
    EXPECT_FALSE(d->Button(n)->isEnabled()) << n;
  for (const char* n : {"AddTB", "DivTB", "DivJWTB", "TimeShiftTB", "MergeTB"})
    EXPECT_TRUE(d->Button(n)->isEnabled()) << n;
}

// A lone "-" fails ReadProcessValues: a WARNING is shown, nothing runs and the dialog stays open.
// A valid value whose execution fails keeps the dialog open, but record_ already holds 6.5. Only a
// successful run accepts. Cancel rejects without running anything.
TEST_F(MathDlgTest, OkRunsTheProcessAndClosesOnlyOnSuccess) {
  record_.Code = kProcDbShift;
  auto d = Make(ProcessTechnique::Mls);
  test::TypeInto(d->Edit("ValueEdit1"), "-");
  d->OkClick();
  EXPECT_EQ(executed_, 0);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, "Invalid Input Values");
  EXPECT_EQ(dialogs_.Messages()[0].caption, "WARNING");
  EXPECT_TRUE(d->isVisible());
  test::TypeInto(d->Edit("ValueEdit1"), "6.5");
  execute_ok_ = false;
  d->OkClick();
  EXPECT_EQ(executed_, 1);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(record_.Value1, 6.5f);
  execute_ok_ = true;
  d->OkClick();
  EXPECT_EQ(executed_, 2);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  d = Make(ProcessTechnique::Mls);
  d->CancelClick();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(executed_, 2);
}

TEST_F(MathDlgTest, SaveAndLoadProcessFiles) {
  auto d = Make(ProcessTechnique::Mls);
  QTest::mouseClick(d->Button("CiTB"), Qt::LeftButton);
  // For Ci, FileEdit1 is the third value, so 149.65 is saved as Value3.
  test::TypeInto(d->Edit("FileEdit1"), "149.65");
  d->Edit("FileEdit2")->setText("/somewhere/wire.mls");
  // The queued name "ci.mpr" is written as "ci.mpro", as ProcessFileNameFor gives for Mls.
  dialogs_.QueueFileName((root_ / "ci.mpr").string());
  QTest::mouseClick(d->Button("SaveTB"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs_.FileRequests()[0].filter, "Process files (*.mpro)");
  EXPECT_TRUE(dialogs_.FileRequests()[0].save);
  const auto bytes = ReadFileBytes(root_ / "ci.mpro");
  ASSERT_EQ(bytes.size(), 272u);
  const TProcessRecord saved = kProcessRecordLayout.Decode(bytes);
  EXPECT_EQ(saved.Code, kProcCi);
  EXPECT_EQ(saved.Source, kSourceFile);
  EXPECT_EQ(saved.Value3, 149.65f);
  EXPECT_EQ(saved.FileName, "/somewhere/wire.mls");

  // Another dialog loads it: controls and record follow the file.
  record_ = {};
  // A fresh dialog over a cleared record loads the file. Record, checked button, page and edits
  // all follow it.
  d = Make(ProcessTechnique::Mls);
  dialogs_.QueueFileName((root_ / "ci.mpro").string());
  QTest::mouseClick(d->Button("OpenTB"), Qt::LeftButton);
  EXPECT_EQ(record_, saved);
  EXPECT_TRUE(d->Button("CiTB")->isChecked());
  EXPECT_EQ(d->Page(), 1);
  EXPECT_EQ(d->Edit("FileEdit1")->text(), "149.65");
  EXPECT_EQ(d->Edit("FileEdit2")->text(), "/somewhere/wire.mls");

  // A damaged file is refused and changes nothing.
  WriteFileAtomic(root_ / "bad.mpro", std::vector<std::uint8_t>(271, 0));
  dialogs_.Clear();
  dialogs_.QueueFileName((root_ / "bad.mpro").string());
  QTest::mouseClick(d->Button("OpenTB"), Qt::LeftButton);
  EXPECT_EQ(record_, saved);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].caption, "ERROR");
  EXPECT_EQ(dialogs_.Messages()[0].text.rfind(kInvalidProcessFileText, 0), 0u);
}

// With unit 5, Mls Browse asks for "MLS files (*.mlsi)". The chosen path fills FileEdit2, and its
// folder becomes the data folder. Sin at unit 1 asks for "Sin files (*.sin)".
TEST_F(MathDlgTest, BrowseFollowsTheUnitAndTheFolder) {
  auto d = Make(ProcessTechnique::Mls, 5);
  QTest::mouseClick(d->Button("MergeTB"), Qt::LeftButton);
  dialogs_.QueueFileName((root_ / "near" / "n.mlsi").string());
  QTest::mouseClick(d->findChild<QPushButton*>("BrowseBtn"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs_.FileRequests()[0].filter, "MLS files (*.mlsi)");
  EXPECT_EQ(d->Edit("FileEdit2")->text().toStdString(), (root_ / "near" / "n.mlsi").string());
  EXPECT_EQ(d->DataFolder(), root_ / "near");
  auto s = Make(ProcessTechnique::Sin, 1);
  QTest::mouseClick(s->Button("MergeTB"), Qt::LeftButton);
  QTest::mouseClick(s->findChild<QPushButton*>("BrowseBtn"), Qt::LeftButton);
  EXPECT_EQ(dialogs_.FileRequests().back().filter, "Sin files (*.sin)");
}

}  // namespace
}  // namespace vorn
