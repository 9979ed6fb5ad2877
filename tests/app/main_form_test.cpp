#include "app/main_form.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/gen_input_form.h"
#include "app/progress_form.h"
#include "app_test_support.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/backends/lab_faults.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generator.h"
#include "hardware/level_calibration.h"
#include "hardware/virtual_lab.h"
#include "test_support.h"

namespace vorn {
namespace {

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
  }
  void TearDown() override { form.reset(); }

  TMainForm& Start(const std::string& backend = "none") {
    form = std::make_unique<TMainForm>(HardwareStart{backend, ""});
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return *form;
  }
  QString Box(const char* name) { return form->findChild<QLineEdit*>(name)->text(); }
  void Click(const char* action) {
    auto* bar = form->findChild<QToolBar*>("MainToolBar");
    QWidget* button = bar->widgetForAction(form->Action(action));
    ASSERT_NE(button, nullptr) << action;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  test::RecordingWindowSlot slot{Technique::Mls};
  test::RecordingWindow*& mls = slot.window;
};

TEST_F(MainFormTest, StartsWithItsCaptionAndTheInitialLevelsWithoutHardware) {
  Start("none");
  EXPECT_EQ(form->windowTitle(), "VORN - ELECTRICAL & ACOUSTICAL TESTS");
  EXPECT_EQ(Box("OutputLevelBox"), "0.0 dB");
  EXPECT_EQ(Box("InputLevelBox"), "0 dBV");
  EXPECT_EQ(Box("TemperatureBox"), "0 \u00b0C");
  EXPECT_FALSE(form->findChild<QLabel*>("VirtualLabBadge")->isVisible());
  EXPECT_TRUE(form->findChild<QLabel*>("HardwareBadge")->isVisible());
  EXPECT_FALSE(form->BoxWatchRunning());
  // Without hardware the box watch stays off even when a window asks for it.
  form->EnableBoxWatch(true);
  EXPECT_FALSE(form->BoxWatchRunning());
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainFormTest, VirtualLabIsPlainlyMarkedAndTheBoxIsWatched) {
  Start("sim");
  EXPECT_EQ(form->HardwareErrorCode(), 0);
  EXPECT_EQ(form->windowTitle(),
            "VORN - ELECTRICAL & ACOUSTICAL TESTS \u2014 VIRTUAL LAB (simulated hardware)");
  EXPECT_TRUE(form->findChild<QLabel*>("VirtualLabBadge")->isVisible());
  EXPECT_TRUE(
      form->findChild<QLabel*>("VirtualLabBadge")->toolTip().endsWith("Device under test: wire"));
  EXPECT_FALSE(form->findChild<QLabel*>("HardwareBadge")->isVisible());
  EXPECT_TRUE(form->BoxWatchRunning());
  // The first poll ran at start-up: the box's converter reads 219 with a 5.4 V reference.
  EXPECT_EQ(Box("TemperatureBox"), "24.3 \u00b0C");
  form->EnableBoxWatch(false);
  EXPECT_FALSE(form->BoxWatchRunning());
  form->EnableBoxWatch(true);
  EXPECT_TRUE(form->BoxWatchRunning());
}

TEST_F(MainFormTest, UnknownDeviceUnderTestIsReportedAndNothingIsSimulated) {
  form = std::make_unique<TMainForm>(HardwareStart{"sim", "bogus:x=1"});
  EXPECT_EQ(form->windowTitle(), "VORN - ELECTRICAL & ACOUSTICAL TESTS");
  EXPECT_FALSE(form->Hardware().VirtualLab());
  EXPECT_FALSE(form->Hardware().Present());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  EXPECT_NE(dialogs.Messages()[0].text.find("bogus"), std::string::npos);
}

TEST_F(MainFormTest, BoxThatStopsAnsweringIsReportedOnceAndProbedAgain) {
  Start("sim");
  vorn::Box().present = false;  // as after a wrong echo
  int polls = 0;
  while (!BoxPresent() && polls < 6) {
    form->BoxWatchTick();
    ++polls;
  }
  EXPECT_TRUE(BoxPresent());
  EXPECT_GE(polls, 3);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "The VORN Box is not responding");
  EXPECT_EQ(form->findChild<QLabel*>("StatusText")->text(), "The VORN Box answers again");
}

// A level change that the box does not answer says so at once (and the watch does not say
// it again); the next change asks for the box again and, once it answers, goes through.
TEST_F(MainFormTest, LevelChangeOnASilentBoxIsReportedAndARetryFindsTheBox) {
  Start("sim");
  ASSERT_TRUE(BoxPresent());
  ASSERT_TRUE(dialogs.Messages().empty());
  SetLabFault("box-silent:after=0");
  Click("level_button_down");
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_EQ(dialogs.Messages()[0].text, "The VORN Box is not responding");
  EXPECT_EQ(form->findChild<QLabel*>("StatusText")->text(), "The VORN Box is not responding");
  EXPECT_FALSE(BoxPresent());
  form->BoxWatchTick();
  EXPECT_EQ(dialogs.Messages().size(), 1u);

  SetLabFault("");
  Click("level_button_down");
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_TRUE(BoxPresent());
  EXPECT_EQ(Box("OutputLevelBox"), "-2.0 dB");
  EXPECT_FLOAT_EQ(Board().OutputLevel, -2.0f);
}

TEST_F(MainFormTest, OutputLevelButtonsAndKeysStepAndClamp) {
  Start("sim");
  for (int i = 0; i < 13; ++i) Click("level_button_up");
  EXPECT_EQ(Box("OutputLevelBox"), "12.0 dB");
  EXPECT_FLOAT_EQ(Board().OutputLevel, 12.0f);
  // Shift held: the buttons step by a tenth.
  QTest::keyPress(form.get(), Qt::Key_Shift);
  Click("level_button_down");
  QTest::keyRelease(form.get(), Qt::Key_Shift);
  EXPECT_EQ(Box("OutputLevelBox"), "11.9 dB");
  QTest::keyClick(form.get(), Qt::Key_F7);  // -1 dB
  EXPECT_EQ(Box("OutputLevelBox"), "10.9 dB");
  for (int i = 0; i < 110; ++i) form->Action("level_down")->trigger();
  EXPECT_EQ(Box("OutputLevelBox"), "-90.0 dB");
  EXPECT_FLOAT_EQ(Board().OutputLevel, -90.0f);
  QTest::keyClick(form.get(), Qt::Key_F8, Qt::ShiftModifier);  // +0.1 dB
  EXPECT_EQ(Box("OutputLevelBox"), "-89.9 dB");
}

TEST_F(MainFormTest, InputFullScaleStopsAtItsLimits) {
  Start("sim");
  for (int i = 0; i < 6; ++i) Click("range_button_down");
  EXPECT_EQ(Box("InputLevelBox"), "-40 dBV");
  EXPECT_EQ(Board().InputRange, -4);
  // The menu's "+10dB" lowers the index: at -4 it does nothing further.
  form->Action("range_menu_up")->trigger();
  EXPECT_EQ(Box("InputLevelBox"), "-40 dBV");
  QTest::keyClick(form.get(), Qt::Key_F9);  // "Input Full Scale -10dB" raises the index
  EXPECT_EQ(Box("InputLevelBox"), "-30 dBV");
  for (int i = 0; i < 10; ++i) Click("range_button_up");
  EXPECT_EQ(Box("InputLevelBox"), "40 dBV");
  EXPECT_EQ(Board().InputRange, 4);
  // Autoranging in a measurement moves the board's range; the window hears of it.
  Board().InputRange = -2;
  form->RefreshLevels();
  EXPECT_EQ(Box("InputLevelBox"), "-20 dBV");
  Click("range_button_up");
  EXPECT_EQ(Board().InputRange, -1);
}

TEST_F(MainFormTest, LoopAndMicPowerSwitchTheBox) {
  Start("sim");
  ASSERT_TRUE(BoxPresent());
  Click("loop_a");
  EXPECT_TRUE(form->LoopA());
  EXPECT_TRUE(form->Action("loop_a")->isChecked());
  EXPECT_TRUE(vorn::Box().reg_a & kBoxLoopA);
  EXPECT_FALSE(vorn::Box().reg_a & kBoxLoopB);
  form->Action("loop_b")->trigger();
  EXPECT_TRUE(vorn::Box().reg_a & kBoxLoopB);
  Click("loop_a");
  EXPECT_FALSE(vorn::Box().reg_a & kBoxLoopA);

  QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(form->MicPower());
  EXPECT_TRUE(PhantomOn());
  EXPECT_EQ(vorn::Box().reg_a & kBoxPhantom, 0);  // cleared = supply on
  form->Action("mic_power")->trigger();
  EXPECT_FALSE(PhantomOn());
}

TEST_F(MainFormTest, GeneratorButtonAndKillGenerator) {
  Start("sim");
  auto* button = form->findChild<QToolButton*>("GeneratorButton");
  EXPECT_EQ(button->toolTip(), "Generator OFF");
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_TRUE(GeneratorPlaying());
  EXPECT_EQ(button->toolTip(), "Generator ON");
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(button->toolTip(), "Generator OFF");

  // With PromptOnPlay ticked, Cancel on "Start playing?" keeps it off.
  form->Action("prompt_on_play")->setChecked(true);
  dialogs.QueueAnswer(MsgAnswer::Cancel);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_FALSE(GeneratorPlaying());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Start playing?");
}

TEST_F(MainFormTest, GeneratorDropDownEditsAndRestartsTheSignal) {
  Start("sim");
  // The form is modal: answer it once it is up.
  auto answer = [](const QString& frequency, bool ok) {
    QTimer::singleShot(0, [frequency, ok] {
      auto* form = qobject_cast<TGenInputForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      form->Field(0)->setText(frequency);
      if (ok) {
        form->OkClick();
      } else {
        form->reject();
      }
    });
  };
  answer("500", true);
  form->Action("generator_sin")->trigger();
  EXPECT_EQ(GeneratorSettings().Kind, SignalKind::Sine);
  EXPECT_FLOAT_EQ(GeneratorSettings().Frequency, 500.0f);
  EXPECT_TRUE(GeneratorPlaying());
  EXPECT_EQ(form->findChild<QToolButton*>("GeneratorButton")->toolTip(), "Generator ON");

  answer("750", false);  // Cancel changes nothing
  form->Action("generator_sin")->trigger();
  EXPECT_FLOAT_EQ(GeneratorSettings().Frequency, 500.0f);
  StopGenerator();
}

TEST_F(MainFormTest, MenuRefreshShowsTheActiveWindowsCommandsWithShortcuts) {
  Start();
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(form->ActiveMeasurement(), mls);
  auto* sub = form->findChild<QMenu*>("submenu_mls");
  EXPECT_TRUE(sub->menuAction()->isVisible());
  EXPECT_FALSE(form->Action("technique_mls")->isVisible());
  EXPECT_FALSE(form->findChild<QMenu*>("submenu_fft")->menuAction()->isVisible());
  ASSERT_EQ(sub->actions().size(), 3);
  EXPECT_EQ(sub->actions()[0]->text(), "&Go");
  EXPECT_EQ(sub->actions()[0]->shortcut(), QKeySequence("G"));
  EXPECT_EQ(form->Action("saveas")->shortcut(), QKeySequence(Qt::Key_F2));

  QTest::keyClick(form.get(), Qt::Key_G);
  EXPECT_EQ(mls->go_count, 1);
  // A toggle's check mark follows the window's state when the menu opens.
  sub->actions()[1]->trigger();
  EXPECT_TRUE(mls->loop);
  emit sub->aboutToShow();
  EXPECT_TRUE(sub->actions()[1]->isChecked());

  // Opening the technique again while it is active does nothing new.
  form->Action("technique_mls")->trigger();
  EXPECT_EQ(form->MdiArea()->subWindowList().size(), 1);
  // Closed: the plain entry comes back and the letters stop working.
  form->MdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_TRUE(form->Action("technique_mls")->isVisible());
  EXPECT_FALSE(sub->menuAction()->isVisible());
}

TEST_F(MainFormTest, ArrowKeysReachTheActiveWindowOnceAndUpDownMoveItsCurve) {
  Start();
  form->OpenTechnique(Technique::Mls);
  // Typed into a control deep inside the window: the key passes its parents, and is still
  // seen once. Left and Right also stay with the focused control.
  auto* inner = new QLineEdit("abc", mls);
  inner->show();
  inner->setFocus();
  ASSERT_TRUE(inner->hasFocus());
  inner->setCursorPosition(1);
  QTest::keyClick(inner, Qt::Key_Up);
  QTest::keyClick(inner, Qt::Key_Left);
  QTest::keyClick(form->MdiArea(), Qt::Key_Down);
  QTest::keyClick(inner, Qt::Key_Right);
  QTest::keyClick(inner, Qt::Key_Right);
  EXPECT_EQ(inner->cursorPosition(), 2);
  std::vector<int> arrows;
  for (const auto& r : mls->Calls(test::Op::Arrow)) arrows.push_back(r.choice);
  EXPECT_EQ(arrows, (std::vector<int>{Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right,
                                      Qt::Key_Right}));
  const auto moves = mls->Calls(test::Op::MoveCurve);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0].up);
  EXPECT_FALSE(moves[1].up);
}

TEST_F(MainFormTest, SaveAsOffersTheWindowsFormatAndForwardsThePath) {
  Start();
  form->OpenTechnique(Technique::Mls);
  const std::string path = (root / "data/run1.mls").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_TRUE(dialogs.FileRequests()[0].save);
  EXPECT_EQ(dialogs.FileRequests()[0].title, "Save As");
  EXPECT_EQ(dialogs.FileRequests()[0].filter, "MLS Response files (*.mls)");
  EXPECT_EQ(dialogs.FileRequests()[0].default_ext, "mls");
  ASSERT_EQ(mls->Calls(test::Op::Save).size(), 1u);
  EXPECT_EQ(mls->Calls(test::Op::Save)[0].path, path);

  mls->impedance = true;
  form->Action("saveas")->trigger();  // cancelled: nothing is sent
  EXPECT_EQ(dialogs.FileRequests()[1].filter, "MLS Impedance files (*.mlsi)");
  EXPECT_EQ(dialogs.FileRequests()[1].default_ext, "mlsi");
  EXPECT_EQ(dialogs.FileRequests()[1].directory, (root / "data").string());
  EXPECT_EQ(mls->Calls(test::Op::Save).size(), 1u);

  mls->holds = false;  // nothing to save: no dialog at all
  form->Action("saveas")->trigger();
  EXPECT_EQ(dialogs.FileRequests().size(), 2u);
}

TEST_F(MainFormTest, OpenDispatchesByExtensionInAnyCase) {
  Start();
  EXPECT_FALSE(form->OpenFile("/x/notes.txt"));
  EXPECT_EQ(form->MdiArea()->subWindowList().size(), 0);
  EXPECT_TRUE(dialogs.Messages().empty());

  dialogs.QueueFileName("/x/Speaker.Mls");
  form->Action("open")->trigger();
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].filter,
            "All VORN measurement files (*.mls *.mlsi *.fft *.met *.wtf *.sin *.sini *.sml "
            "*.lsw)");
  ASSERT_NE(mls, nullptr);
  ASSERT_EQ(mls->Calls(test::Op::Open).size(), 1u);
  EXPECT_EQ(mls->Calls(test::Op::Open)[0].path, "/x/Speaker.Mls");
  EXPECT_TRUE(form->Action("technique_mls")->isVisible() == false);

  // With the MLS window active its own entry comes first; the folder was remembered.
  form->Action("open")->trigger();
  EXPECT_EQ(dialogs.FileRequests()[1].filter,
            "MLS files (*.mls *.mlsi);;All VORN measurement files (*.mls *.mlsi *.fft *.met "
            "*.wtf *.sin *.sini *.sml *.lsw)");
  EXPECT_EQ(dialogs.FileRequests()[1].directory, "/x");

  // A technique this build has no window for says so instead of doing nothing.
  EXPECT_FALSE(form->OpenFile("/x/noise.fft"));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "INFO");
}

TEST_F(MainFormTest, PendingStartFileOpensOnceTheWindowShows) {
  form = std::make_unique<TMainForm>(HardwareStart{"none", ""});
  form->SetPendingFile("/x/first.mlsi");
  EXPECT_EQ(mls, nullptr);
  form->show();
  QTRY_VERIFY(mls != nullptr && mls->Calls(test::Op::Open).size() == 1u);
  EXPECT_EQ(mls->Calls(test::Op::Open)[0].path, "/x/first.mlsi");
}

TEST_F(MainFormTest, CalibrationAsksFirstAndCancelOnlyTurnsAutorangeOff) {
  Start("sim");
  form->Action("autorange")->trigger();
  EXPECT_TRUE(form->Autorange());
  dialogs.QueueAnswer(MsgAnswer::Cancel);
  form->Action("calibration")->trigger();
  EXPECT_FALSE(form->Autorange());
  EXPECT_FALSE(form->Action("autorange")->isChecked());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING!");
  EXPECT_EQ(dialogs.Messages()[0].text,
            "The procedure will take several minutes.\r\nLeave input and output NOT "
            "connected\r\nDo you want to proceed?");
  EXPECT_EQ(mls, nullptr);
  EXPECT_FALSE(std::filesystem::exists(SetupPath()));

  form->Action("calibration")->trigger();  // OK
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(mls->calibrations, 1);
  EXPECT_TRUE(std::filesystem::exists(SetupPath()));
}

// The whole command in the virtual lab: the warning, the level calibration with its texts
// and percentages (the board's true gains found and written to cal/levpci.cal), then the
// MLS window's calibration.
TEST_F(MainFormTest, CalibrationRunsTheLevelCalibrationThenTheMlsCalibration) {
  Start("sim");
  auto* progress = form->findChild<TProgressForm*>("TProgressForm");
  ASSERT_NE(progress, nullptr);
  QSignalSpy shown(progress, &TProgressForm::progressShown);
  form->Action("level_up")->trigger();  // a level the command puts back afterwards
  const float level = Board().OutputLevel;
  form->Action("calibration")->trigger();  // OK
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING!");

  // Level: 0, the reference search 2 4 6 8, input gains 10 ... 35, output gains 37 ... 100,
  // and 100 at its end.
  ASSERT_GE(shown.size(), 90);
  auto at = [&](int i) {
    return std::pair{shown[i][0].toInt(), shown[i][1].toString().toStdString()};
  };
  EXPECT_EQ(at(0), (std::pair{0, std::string(kLevelCalibrationText)}));
  EXPECT_EQ(at(1), (std::pair{2, std::string(kLevelReferenceText)}));
  EXPECT_EQ(at(5), (std::pair{10, std::string(kLevelInputText)}));
  EXPECT_EQ(at(shown.size() - 2), (std::pair{100, std::string(kLevelOutputText)}));
  EXPECT_EQ(at(shown.size() - 1), (std::pair{100, std::string(kLevelCalibrationText)}));
  EXPECT_FALSE(progress->isVisible());

  const auto t = ReadLevelCalibration();
  ASSERT_TRUE(t.has_value());
  const LabBoardGains& g = CurrentVirtualLab()->Gains();
  EXPECT_NEAR(t->MaxOut / g.max_out, 1.0, 2e-4);
  for (int r = -4; r <= 4; ++r)
    EXPECT_NEAR(Board().RangeGain[r + 4] / g.RangeGain(r, t->MixerMid), 1.0, 0.005) << r;
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(mls->calibrations, 1);
  // The range is 0 afterwards, as the level calibration leaves it; the level is the user's.
  EXPECT_EQ(Box("InputLevelBox"), "0 dBV");
  EXPECT_EQ(Board().OutputLevel, level);
  EXPECT_EQ(dialogs.Messages().size(), 1u);
}

// A comparator that never trips ends the level calibration with its message; the MLS
// calibration does not run on the gains it could not find.
TEST_F(MainFormTest, CalibrationWithAStuckComparatorStopsWithItsMessage) {
  Start("sim");
  CurrentVirtualLab()->Firmware().SetComparatorStuck(0);
  form->Action("calibration")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[1].caption, "ERROR");
  EXPECT_EQ(dialogs.Messages()[1].text, kComparatorStuckText);
  EXPECT_FALSE(std::filesystem::exists(LevelCalibrationPath()));
  EXPECT_EQ(mls, nullptr);
  EXPECT_FALSE(form->findChild<TProgressForm*>("TProgressForm")->isVisible());
}

// A box that answers garbage, nothing or late in the middle of the level calibration ends
// it with the reason: the calibration in force and its file stay as they were, the MLS
// calibration does not run, and once the box answers again (the watch finds it) the command
// runs through.
TEST_F(MainFormTest, CalibrationWithAFailingBoxStopsWithItsMessageAndKeepsThePreviousOne) {
  Start("sim");
  form->Action("calibration")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  ASSERT_NE(mls, nullptr);
  ASSERT_EQ(mls->calibrations, 1);
  auto range_gains = [] {
    return std::vector<float>(std::begin(Board().RangeGain), std::end(Board().RangeGain));
  };
  for (const char* fault : {"box-garbage", "box-silent", "box-late"}) {
    SCOPED_TRACE(fault);
    const std::vector<std::uint8_t> file = ReadFileBytes(LevelCalibrationPath());
    const std::vector<float> gains = range_gains();
    dialogs.Clear();
    SetLabFault(fault);
    // The box watch stays out of the calibration's exchange with the box (the progress
    // window runs timers, so this one fires inside it) and is back afterwards.
    bool watched_during = true;
    QTimer::singleShot(0, form.get(), [&] { watched_during = form->BoxWatchRunning(); });
    form->Action("calibration")->trigger();
    EXPECT_FALSE(watched_during);
    EXPECT_TRUE(form->BoxWatchRunning());
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].caption, "ERROR");
    EXPECT_EQ(dialogs.Messages()[1].text, kBoxLostText);
    EXPECT_EQ(ReadFileBytes(LevelCalibrationPath()), file);
    EXPECT_EQ(range_gains(), gains);
    EXPECT_EQ(mls->calibrations, 1);
    EXPECT_FALSE(form->findChild<TProgressForm*>("TProgressForm")->isVisible());

    SetLabFault("");
    ASSERT_TRUE(BoxHandshake());
    dialogs.Clear();
    form->Action("calibration")->trigger();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(mls->calibrations, 2);
    mls->calibrations = 1;
  }
}

TEST_F(MainFormTest, ClosingSavesTheGeneralSetupAndTheNextStartRestoresIt) {
  Start();
  form->Action("prompt_on_play")->setChecked(true);
  form->setGeometry(40, 50, 700, 500);
  for (int i = 0; i < 3; ++i) form->Action("level_down")->trigger();
  form->Action("range_button_up")->trigger();
  form->close();
  ASSERT_EQ(ReadFileBytes(SetupPath()).size(), kSetupFileSize);
  SetupRecord saved;
  ASSERT_TRUE(LoadSetup(saved, SetupPath()));
  EXPECT_TRUE(saved.General.PromptOnPlay);
  EXPECT_EQ(saved.General.WindowState, 0);
  EXPECT_EQ(saved.General.WindowWidth, 700);
  EXPECT_EQ(saved.General.WindowHeight, 500);
  EXPECT_FLOAT_EQ(saved.OutputLevel, -3.0f);
  EXPECT_EQ(saved.InputRange, 1);

  form.reset();
  vorn::Setup() = SetupRecord{};
  Start();
  EXPECT_TRUE(form->PromptOnPlay());
  EXPECT_EQ(form->size(), QSize(700, 500));
  EXPECT_EQ(Box("OutputLevelBox"), "-3.0 dB");
  EXPECT_EQ(Box("InputLevelBox"), "10 dBV");
}

TEST_F(MainFormTest, WindowMenuArrangesTheChildren) {
  Start();
  form->OpenTechnique(Technique::Mls);
  auto* other = new QWidget;
  form->MdiArea()->addSubWindow(other)->show();
  form->Action("tile")->trigger();
  const auto subs = form->MdiArea()->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
  form->Action("cascade")->trigger();
  EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft());
  EXPECT_TRUE(subs[0]->geometry().intersects(subs[1]->geometry()));
}

}  // namespace
}  // namespace vorn
