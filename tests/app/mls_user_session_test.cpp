// A user's first session with the MLS window: the program started from its command line in
// the virtual lab, measuring, looking at every view, saving, closing and opening again.
#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/autofile.h"
#include "app/main_form.h"
#include "app/mls_view_option.h"
#include "app/single_instance.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "build_paths.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "hardware/backend.h"
#include "hardware/level_calibration.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"
#include "mls/ui/mls_main_form.h"
#include "mls/ui/mls_set_dlg.h"
#include "program_session.h"
#include "test_support.h"

namespace vorn {
namespace {

// What panel 1 reads for the default settings: channel A, dBV, no smoothing, 48 kHz, 16K,
// rectangular window over samples 0..16383.
constexpr char kDefaultSettingsText[] =
    "CH A   dBV   Unsmoothed   48kHz   16K   Rectangular   Start 0.00ms    Stop 341.31ms    "
    "FreqLO 2.93Hz    ";

// The process-wide MLS state as a freshly started program has it.
void FreshMlsProcess() {
  TMlsProcess& p = MlsProcess();
  p.engine = TMlsEngine{};
  p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
  p.name_notes = {};
  p.was_open_with_data = false;
}

class MlsUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    found = MlsProcess();
    FreshMlsProcess();
  }
  void TearDown() override {
    ProgramSession::TearDown();
    // The MLS state is process-wide (these tests measure 99999999 averages): the next test
    // finds it as this one did.
    MlsProcess() = found;
  }

  // Starts the main window as `vorn --home ROOT --backend sim --dut lowpass1:fc=1000` does.
  void StartProgram() {
    const HardwareStart start = ProgramOptions("lowpass1:fc=1000");
    {
      // The lab's board calibrated, as a board in use is: the program loads it at start-up
      // and levels read in volts.
      HardwareSession lab({.backend = "sim", .dut = "wire", .noise = 0});
      RunLevelCalibration();
    }
    StartMainWindow(start);
  }
  TMlsMainForm* OpenMlsWindow() {
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
    return dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  }
  void CloseMlsWindow(TMlsMainForm* mls) {
    QPointer<QWidget> sub = mls->parentWidget();
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(sub.data()));
    sub->close();
    QTRY_VERIFY(form->TechniqueWindow(Technique::Mls) == nullptr);
  }
  // The program started and its MLS window open, measuring short sequences (quick passes).
  TMlsMainForm* StartWithShortSequences() {
    StartProgram();
    TMlsMainForm* mls = OpenMlsWindow();
    MlsProcess().settings.edited.Size = 4096;
    MlsProcess().settings.edited.WindowStop = 4095;
    return mls;
  }
  static void Click(TMlsMainForm* mls, const char* button) {
    QToolButton* b = mls->Button(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  TMlsProcess found;
};

TEST_F(MlsUserSession, GoThenEveryViewAndSmoothing) {
  StartProgram();
  TMlsMainForm* mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(mls->StatusFileText(), "Filename: ");
  EXPECT_FALSE(mls->HoldsMeasurement());

  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->HoldsMeasurement());
  EXPECT_EQ(mls->windowTitle(), "MLS - Frequency Response");
  const TCurveRecord curve = mls->FreqGraph()->MainInput;
  EXPECT_TRUE(curve.Shown);
  // 0 dBu out (0.775 V) through a first-order low-pass at 1 kHz.
  EXPECT_NEAR(test::CurveAt(curve, 100), 20 * std::log10(0.775) - 10 * std::log10(1.01), 0.1);
  EXPECT_NEAR(test::CurveAt(curve, 1000) - test::CurveAt(curve, 100), -2.97, 0.1);
  EXPECT_EQ(mls->FreqGraph()->LeftLabel, "dBV");
  EXPECT_EQ(mls->FreqGraph()->XLabel, "Hz");
  EXPECT_EQ(mls->StatusFileText(), "Filename: ");
  EXPECT_EQ(mls->StatusSettingsText(), kDefaultSettingsText);

  // The time domain opens on the impulse; each view has its caption and labels.
  Click(mls, "TimeTB");
  EXPECT_EQ(mls->Domain(), 1);
  EXPECT_TRUE(mls->TimeGraph()->isVisible());
  EXPECT_FALSE(mls->FreqGraph()->isVisible());
  struct View {
    const char* button;
    const char* caption;
    const char* y_label;
  };
  const View views[] = {
      {"StepTB", "MLS - Step Response", "V"},
      {"ShrTB", "MLS - Schroeder Plot", "dB"},
      {"EtcTB", "MLS - ETC Plot", "dB"},
      {"ImpulseTB", "MLS - Impulse Response", "V"},
  };
  EXPECT_EQ(mls->windowTitle(), "MLS - Impulse Response");
  for (const View& v : views) {
    Click(mls, v.button);
    EXPECT_EQ(mls->windowTitle(), v.caption) << v.button;
    EXPECT_EQ(mls->TimeGraph()->YLabel, v.y_label) << v.button;
    EXPECT_EQ(mls->TimeGraph()->XLabel, "ms") << v.button;
    if (std::string(v.y_label) == "dB") {
      EXPECT_FLOAT_EQ(mls->TimeGraph()->YMax, 0.0f) << v.button;
      EXPECT_FLOAT_EQ(mls->TimeGraph()->YMin, -50.0f) << v.button;
    }
  }
  EXPECT_EQ(mls->TimeView(), 0);

  // Back in the frequency domain with the same gate: the same curve.
  Click(mls, "FreqTB");
  EXPECT_EQ(mls->windowTitle(), "MLS - Frequency Response");
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);

  // 1/3 octave: the curve is the measured one smoothed, both records and the status say so.
  auto* smooth = mls->findChild<QComboBox*>("SmoothCB");
  ASSERT_NE(smooth, nullptr);
  ASSERT_EQ(smooth->itemText(3), "1/3 Octave");
  smooth->setCurrentIndex(3);
  emit smooth->activated(3);
  TCurveRecord smoothed = curve;
  OctaveSmooth(smoothed, 3);
  EXPECT_EQ(mls->FreqGraph()->MainInput, smoothed);
  EXPECT_NE(smoothed, curve);
  EXPECT_EQ(MlsProcess().settings.edited.Smoothing, 3);
  EXPECT_EQ(MlsProcess().settings.running.Smoothing, 3);
  EXPECT_EQ(mls->StatusSettingsText(),
            "CH A   dBV   1/3 Octave   48kHz   16K   Rectangular   Start 0.00ms    Stop "
            "341.31ms    FreqLO 2.93Hz    ");
  smooth->setCurrentIndex(0);
  emit smooth->activated(0);
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);
  EXPECT_EQ(mls->StatusSettingsText(), kDefaultSettingsText);
}

TEST_F(MlsUserSession, SaveAsCloseReopenWindowAndFile) {
  StartProgram();
  TMlsMainForm* mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->HoldsMeasurement());
  const TCurveRecord curve = mls->FreqGraph()->MainInput;
  const std::vector<float> impulse = MlsProcess().engine.arrays.impulse_re;

  const std::string path = (root / "data/lowpass.mls").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  EXPECT_EQ(mls->StatusFileText(), "Filename: lowpass.mls");
  ASSERT_TRUE(std::filesystem::exists(path));

  // Closing the MLS window and opening it again brings the measurement back.
  CloseMlsWindow(mls);
  mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  EXPECT_TRUE(mls->HoldsMeasurement());
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, impulse);
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);

  // The next start of the program knows nothing of it until the file is opened.
  form->close();
  form.reset();
  FreshMlsProcess();
  StartProgram();
  mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  ASSERT_FALSE(mls->HoldsMeasurement());
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F3);
  ASSERT_TRUE(mls->HoldsMeasurement());
  EXPECT_EQ(mls->StatusFileText(), "Filename: lowpass.mls");
  EXPECT_EQ(mls->StatusSettingsText(), kDefaultSettingsText);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, impulse);
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);
}

// How the user interrupts a measurement.
struct Interrupt {
  const char* name;
  int key;               // a key typed into the focused control, or
  const char* click_on;  // a click on this child ("" for the frequency graph)
};
void PrintTo(const Interrupt& i, std::ostream* os) {
  *os << i.name;
}

class MlsLoopStop : public MlsUserSession, public ::testing::WithParamInterface<Interrupt> {
 protected:
  // Starts the measurement by its Go button and interrupts it as `how` says once three
  // passes have run. The watchdog releases the loop and gives up an averaging should the
  // interruption be lost; the test then fails. Returns the passes that ran.
  int GoAndInterrupt(TMlsMainForm* mls, const Interrupt& how) {
    int passes = 0;
    bool done = false, watchdog = false;
    MlsCallbacks& calls = MlsProcess().engine.callbacks;
    const auto timer_enable = calls.timer_enable;
    calls.timer_enable = [&passes, timer_enable](int on) {
      if (timer_enable) timer_enable(on);
      passes += on == 1;
    };
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done || passes < 3 || !mls->IsMeasuring()) return;
      done = true;
      if (how.key) {
        QWidget* target = QApplication::focusWidget();
        if (!target || !mls->isAncestorOf(target)) target = mls;
        QTest::keyClick(target, static_cast<Qt::Key>(how.key));
      } else {
        QWidget* target = *how.click_on ? mls->findChild<QWidget*>(how.click_on)
                                        : static_cast<QWidget*>(mls->FreqGraph());
        QTest::mouseClick(target ? target : mls, Qt::LeftButton);
      }
    });
    QTimer::singleShot(20000, mls, [&] {
      watchdog = true;
      mls->StopLoop();
    });
    poll.start();
    Click(mls, "GoTB");
    EXPECT_TRUE(test::MeasurementEnds(mls, 30000));
    poll.stop();
    calls.timer_enable = timer_enable;
    EXPECT_TRUE(done);
    EXPECT_FALSE(watchdog) << "the measurement went on after " << how.name;
    EXPECT_FALSE(mls->IsMeasuring());
    EXPECT_FALSE(mls->Button("LoopTB")->isChecked());
    return passes;
  }
};

// A loop runs pass after pass until the user presses a key or clicks in the window.
TEST_P(MlsLoopStop, EndsTheLoop) {
  TMlsMainForm* mls = StartWithShortSequences();
  ASSERT_NE(mls, nullptr);
  ASSERT_FALSE(mls->Button("ASaveTB")->isChecked());
  Click(mls, "LoopTB");
  ASSERT_TRUE(mls->Button("LoopTB")->isChecked());
  const int passes = GoAndInterrupt(mls, GetParam());
  EXPECT_TRUE(mls->HoldsMeasurement());
  // The pass under way at the interruption is the last one.
  EXPECT_LE(passes, 5);
}

// An averaging of 99999999 passes (the most the settings take) ends the same way, between
// two passes, and leaves the result it would have replaced: arrays, settings and status.
class MlsAveragingStop : public MlsLoopStop {};

TEST_P(MlsAveragingStop, EndsAnEndlessAveragingAndKeepsThePreviousResult) {
  const Interrupt& how = GetParam();
  TMlsMainForm* mls = StartWithShortSequences();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  const std::vector<float> previous = MlsProcess().engine.arrays.impulse_re;
  const QString status = mls->StatusSettingsText();
  const float peak = MlsProcess().engine.arrays.peak_impulse;

  MlsProcess().settings.edited.Averages = 99999999;
  MlsProcess().settings.edited.Size = 8192;  // the result would change size
  MlsProcess().settings.edited.WindowStop = 8191;
  const int passes = GoAndInterrupt(mls, how);
  EXPECT_LE(passes, 5);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, previous);
  EXPECT_EQ(MlsProcess().engine.arrays.peak_impulse, peak);
  EXPECT_EQ(MlsProcess().settings.running.Size, 4096);
  EXPECT_EQ(MlsProcess().settings.running.Averages, 1);
  EXPECT_EQ(mls->StatusSettingsText(), status);
  EXPECT_TRUE(mls->HoldsMeasurement());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Nothing runs any more.
  const std::vector<float> after = MlsProcess().engine.arrays.impulse_re;
  QTest::qWait(50);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, after);
}

// The keys and clicks that end a measurement.
const std::vector<Interrupt> kInterrupts = {
    {"Escape", Qt::Key_Escape, ""},
    {"A", Qt::Key_A, ""},
    {"Space", Qt::Key_Space, ""},
    {"G, the Go shortcut", Qt::Key_G, ""},
    {"Up, forwarded to the graph", Qt::Key_Up, ""},
    {"click on the graph", 0, ""},
    {"click on the status bar", 0, "StatusBar"},
};
// The loop button ends a loop too; pressed during a single averaging it switches the loop on.
std::vector<Interrupt> LoopInterrupts() {
  std::vector<Interrupt> all = kInterrupts;
  all.push_back({"click on the loop button", 0, "LoopTB"});
  return all;
}
INSTANTIATE_TEST_SUITE_P(KeysAndClicks, MlsLoopStop, ::testing::ValuesIn(LoopInterrupts()));
INSTANTIATE_TEST_SUITE_P(KeysAndClicks, MlsAveragingStop, ::testing::ValuesIn(kInterrupts));

// Closing the window and quitting the program both end an averaging of 99999999 passes
// at once, and what is kept is the result from before it.
TEST_F(MlsUserSession, ClosingOrQuittingEndsAnEndlessAveraging) {
  TMlsMainForm* mls = StartWithShortSequences();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  const std::vector<float> previous = MlsProcess().engine.arrays.impulse_re;
  MlsProcess().settings.edited.Averages = 99999999;

  // Go, and on once two passes have run (the window installs its callbacks when it opens).
  auto start_endless = [](TMlsMainForm* window) {
    int passes = 0;
    MlsCallbacks& calls = MlsProcess().engine.callbacks;
    const auto shown = calls.pass_done;
    calls.pass_done = [&passes, shown](int n) {
      if (shown) shown(n);
      ++passes;
    };
    Click(window, "GoTB");
    const bool running = QTest::qWaitFor([&] { return passes >= 2; }, 30000);
    calls.pass_done = shown;
    return running && window->IsMeasuring();
  };
  ASSERT_TRUE(start_endless(mls));
  CloseMlsWindow(mls);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, previous);
  EXPECT_TRUE(MlsProcess().was_open_with_data);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, previous);
  ASSERT_TRUE(start_endless(mls));
  // File > Exit.
  form->Action("exit")->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, previous);
  EXPECT_TRUE(std::filesystem::exists(SetupPath()));
}

TEST_F(MlsUserSession, SettingsDialogCancelRestoresBothRecords) {
  StartProgram();
  TMlsMainForm* mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->HoldsMeasurement());
  const MlsSettingsCopies before = MlsProcess().settings;
  const TCurveRecord curve = mls->FreqGraph()->MainInput;

  bool seen = false;
  MlsSettingsCopies inside;
  QTimer::singleShot(0, mls, [&] {
    auto* dlg = qobject_cast<TMlsSetDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    seen = true;
    auto choose = [&](const char* name, int index) {
      auto* cb = dlg->findChild<QComboBox*>(name);
      cb->setCurrentIndex(index);
      emit cb->activated(index);
    };
    choose("FsCB", 2);      // 12 kHz
    choose("SizeCB", 0);    // 4k
    choose("WindowCB", 4);  // Blackman, at once in the running record too
    dlg->findChild<QLineEdit*>("Edit1")->setText("9");
    inside = MlsProcess().settings;
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  Click(mls, "SetTB");
  ASSERT_TRUE(seen) << "the settings dialog did not open";
  // The dialog really changed both records before Cancel.
  EXPECT_EQ(inside.edited.Rate, 12000);
  EXPECT_EQ(inside.edited.Size, 4096);
  EXPECT_EQ(inside.running.Window, 4);
  EXPECT_EQ(MlsProcess().settings.edited, before.edited);
  EXPECT_EQ(MlsProcess().settings.running, before.running);
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);
  EXPECT_EQ(mls->StatusSettingsText(), kDefaultSettingsText);
}

// The view a screenshot start asks for, by name.
TEST_F(MlsUserSession, ViewOptionShowsTheNamedView) {
  AppOptions o;
  std::string error;
  EXPECT_FALSE(ParseAppOptions({"vorn", "--view", "spectrum"}, o, error));
  EXPECT_NE(error.find("spectrum"), std::string::npos) << error;
  StartProgram();
  EXPECT_FALSE(ShowMlsView(*form, "phase"));  // no MLS window yet
  TMlsMainForm* mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  struct Case {
    const char* name;
    const char* caption;
    int domain, display, time_view;
  };
  const Case cases[] = {{"phase", "MLS - Frequency Response", 0, 1, 0},
                        {"impulse", "MLS - Impulse Response", 1, 1, 0},
                        {"step", "MLS - Step Response", 1, 1, 1},
                        {"schroeder", "MLS - Schroeder Plot", 1, 1, 2},
                        {"etc", "MLS - ETC Plot", 1, 1, 3},
                        {"magnitude", "MLS - Frequency Response", 0, 0, 3}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ParseAppOptions({"vorn", "--view", c.name}, o, error)) << error;
    ASSERT_TRUE(ShowMlsView(*form, o.view)) << c.name;
    EXPECT_EQ(mls->windowTitle(), c.caption) << c.name;
    EXPECT_EQ(mls->Domain(), c.domain) << c.name;
    EXPECT_EQ(mls->Display(), c.display) << c.name;
    EXPECT_EQ(mls->TimeView(), c.time_view) << c.name;
  }
  EXPECT_EQ(mls->FreqGraph()->LeftLabel, "dBV");
  EXPECT_FALSE(ShowMlsView(*form, "spectrum"));
}

TEST_F(MlsUserSession, SecondInstanceHandsItsMlsFileToTheFirst) {
  SingleInstance instance;
  ASSERT_TRUE(instance.BecomeFirst());
  StartProgram();
  QObject::connect(&instance, &SingleInstance::RestoreRequested, form.get(),
                   &TMainForm::RestoreInstance);
  QObject::connect(&instance, &SingleInstance::OpenAutoFileRequested, form.get(),
                   &TMainForm::OpenAutoFile);
  TMlsMainForm* mls = OpenMlsWindow();
  ASSERT_NE(mls, nullptr);
  Click(mls, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(mls));
  const TCurveRecord curve = mls->FreqGraph()->MainInput;
  const std::vector<float> impulse = MlsProcess().engine.arrays.impulse_re;
  const std::string path = (root / "data/handed.mls").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_TRUE(std::filesystem::exists(path));
  CloseMlsWindow(mls);
  FreshMlsProcess();
  form->setWindowState(Qt::WindowMinimized);

  EXPECT_EQ(test::RunSecondInstance({QString::fromStdString(path)}), 0);
  EXPECT_EQ(ReadAutoFile(), path);
  QTRY_VERIFY(form->TechniqueWindow(Technique::Mls) != nullptr);
  mls = dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  QTRY_VERIFY(mls->HoldsMeasurement());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_EQ(mls->StatusFileText(), "Filename: handed.mls");
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, impulse);
  EXPECT_EQ(mls->FreqGraph()->MainInput, curve);
}

}  // namespace
}  // namespace vorn
