// A user's sweep with the sinusoidal window: the program started in the virtual lab, the
// window opened from its shortcut, a sweep with the steps shown in the status bar, a sweep
// ended by a key between steps, harmonics, phase, smoothing, Save As and reopening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <optional>

#include "app/main_form.h"
#include "app_test_support.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "mls/mls_views.h"
#include "program_session.h"
#include "sine/sine_curves.h"
#include "sine/sine_export.h"
#include "sine/sine_file.h"
#include "sine/ui/sin_main_form.h"
#include "test_support.h"

namespace vorn {
namespace {

class SinUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    found_ = SinProcess();
    SinProcess() = TSinEngine{};
    SinNotes().clear();
  }
  void TearDown() override {
    ProgramSession::TearDown();
    SinProcess() = found_;
  }
  void StartProgram() { ProgramSession::StartProgram("lowpass1:fc=1000"); }
  TSinMainForm* OpenSineWindow() {
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    return dynamic_cast<TSinMainForm*>(form->TechniqueWindow(Technique::Sinusoidal));
  }
  static void Click(TSinMainForm* w, const char* button) {
    QToolButton* b = w->Button(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // A short third-octave sweep of 100 Hz ... 10 kHz.
  static void ShortSweep(TSinSettings& s) {
    s.FreqMin = 100;
    s.FreqMax = 10000;
    s.Resolution = 0;
  }

  TSinEngine found_;
};

TEST_F(SinUserSession, SweepHarmonicsPhaseSmoothingSaveAndReopen) {
  StartProgram();
  TSinMainForm* w = OpenSineWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Sinusoidal");
  EXPECT_EQ(w->StatusFileText(), "Filename: ");
  EXPECT_FALSE(w->HoldsMeasurement());
  // The sinusoidal calibration of the board's loop (the window's part of the Calibration
  // command) writes cal/sinpci.cal and leaves no result behind.
  w->RunCalibration();
  ASSERT_TRUE(std::filesystem::exists(root / "cal/sinpci.cal"));
  EXPECT_FALSE(w->HoldsMeasurement());
  // The progress window came and went: the main window is active again.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ShortSweep(SinProcess().edited);

  // The steps show in the status bar while the sweep runs, highest first; the last one
  // shows during the pass that completes the sweep.
  std::vector<QString> shown;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QString t = w->StatusInfoText();
    if (w->IsMeasuring() && t.endsWith(" Hz") && (shown.empty() || shown.back() != t))
      shown.push_back(t);
  });
  poll.start();
  Click(w, "GoTB");
  EXPECT_TRUE(w->IsMeasuring());
  ASSERT_TRUE(test::MeasurementEnds(w));
  poll.stop();
  ASSERT_TRUE(w->HoldsMeasurement());
  ASSERT_EQ(shown.size(), 21u);  // 22 steps of 12589.25 ... 100 Hz
  EXPECT_EQ(shown.front(), "12589.25 Hz");
  EXPECT_EQ(shown.back(), "125.89 Hz");
  EXPECT_EQ(w->StatusInfoText().toStdString(), SinInfoText(SinProcess().running));

  // 0 dBu out through the low-pass: -3.01 dB and -45 degrees at 1 kHz.
  const TCurveRecord curve = w->Graph()->MainInput;
  EXPECT_TRUE(curve.Shown);
  EXPECT_EQ(w->Graph()->LeftLabel, "dBV");
  EXPECT_NEAR(test::CurveAt(curve, 1000), 20 * std::log10(0.775) - 3.01, 0.05);
  EXPECT_NEAR(test::CurveAt(curve, 100) - test::CurveAt(curve, 1000), 2.97, 0.1);

  // Harmonic buttons: exclusive, the curve drawn the distortion rise higher.
  Click(w, "Thd2TB");
  EXPECT_EQ(w->ShownHarmonic(), 2);
  EXPECT_EQ(w->Graph()->MainInput.Offset, 30.0f);
  Click(w, "Thd3TB");
  EXPECT_EQ(w->ShownHarmonic(), 3);
  EXPECT_FALSE(w->Button("Thd2TB")->isChecked());
  Click(w, "Thd3TB");
  EXPECT_EQ(w->ShownHarmonic(), 0);
  EXPECT_EQ(w->Graph()->MainInput, curve);

  // Phase on the right scale, wrapped.
  Click(w, "PhTB");
  EXPECT_EQ(w->Graph()->MainInput.Axis, 1);
  EXPECT_TRUE(w->Graph()->RightAxis);
  EXPECT_NEAR(test::CurveAt(w->Graph()->MainInput, 1000), -45.0, 0.5);
  Click(w, "PhTB");
  EXPECT_EQ(w->Graph()->MainInput, curve);

  // Smoothing rebuilds the curve and the status text.
  QComboBox* smooth = w->Combo("SmoothCB");
  smooth->setCurrentIndex(3);
  emit smooth->activated(3);
  TCurveRecord smoothed = curve;
  OctaveSmooth(smoothed, 3);
  EXPECT_EQ(w->Graph()->MainInput, smoothed);
  EXPECT_EQ(SinProcess().running.Smoothing, 3);
  EXPECT_NE(w->StatusInfoText().indexOf("1/3 Octave"), -1);
  smooth->setCurrentIndex(0);
  emit smooth->activated(0);
  EXPECT_EQ(w->Graph()->MainInput, curve);

  // Save As, then the next start of the program opens the file to the same curve.
  const TSinResults results = SinProcess().results;
  const std::string path = (root / "data/lowpass.sin").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  for (const auto& m : dialogs.Messages()) ADD_FAILURE() << m.text;
  EXPECT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(w->StatusFileText(), "Filename: lowpass.sin");
  ASSERT_TRUE(std::filesystem::exists(path));
  form->close();
  form.reset();
  SinProcess() = TSinEngine{};
  StartProgram();
  w = OpenSineWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->HoldsMeasurement());
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F3);
  ASSERT_TRUE(w->HoldsMeasurement());
  EXPECT_EQ(w->StatusFileText(), "Filename: lowpass.sin");
  EXPECT_EQ(SinProcess().results, results);
  EXPECT_EQ(w->Graph()->MainInput, curve);
}

TEST_F(SinUserSession, KeyBetweenStepsEndsTheSweepAndKeepsThePreviousOne) {
  StartProgram();
  TSinMainForm* w = OpenSineWindow();
  ASSERT_NE(w, nullptr);
  ShortSweep(SinProcess().edited);
  Click(w, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(w));
  const TSinResults results = SinProcess().results;
  const TSinSettings running = SinProcess().running;
  const TCurveRecord curve = w->Graph()->MainInput;
  const QString status = w->StatusInfoText();

  // A longer sweep in Ohm, ended by a key after a few steps.
  SinProcess().edited.FreqMin = 20;
  SinProcess().edited.Resolution = 4;
  SinProcess().edited.Unit = kSinOhm;
  const TSinSettings edited = SinProcess().edited;
  int steps = 0;
  bool typed = false;
  SinProcess();
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w->IsMeasuring() || typed) return;
    if (w->StatusInfoText().endsWith(" Hz")) ++steps;
    if (steps < 3) return;
    typed = true;
    QTest::keyClick(w->Graph(), Qt::Key_Space);
  });
  poll.start();
  Click(w, "GoTB");
  ASSERT_TRUE(test::MeasurementEnds(w, 30000));
  poll.stop();
  EXPECT_TRUE(typed);
  EXPECT_EQ(SinProcess().results, results);
  EXPECT_EQ(SinProcess().running, running);
  EXPECT_EQ(SinProcess().edited, edited);
  EXPECT_EQ(w->Graph()->MainInput, curve);
  EXPECT_EQ(w->StatusInfoText(), status);
  EXPECT_TRUE(w->Button("GoTB")->isEnabled());
  // The previous result is not impedance: the harmonic buttons stay usable.
  EXPECT_TRUE(w->Button("Thd2TB")->isEnabled());
}

// With Autosave down each finished sweep is stored under the next numbered names, as a
// sweep file (".sini" in Ohm) and its text export; at the total Autosave goes up by itself,
// and down again a new series starts at the first number.
TEST_F(SinUserSession, AutosaveStoresEachSweepUpToTheTotal) {
  namespace fs = std::filesystem;
  const fs::path folder = root.path() / "data/series";
  const test::ScopedAutoSaveSeries series(folder, "amp", 2.5f, 0.5f, 2);
  StartProgram();
  TSinMainForm* w = OpenSineWindow();
  ASSERT_NE(w, nullptr);
  ShortSweep(SinProcess().edited);
  Click(w, "ASaveTB");
  const struct {
    std::uint8_t unit;
    const char* file;
    bool autosave_after;
  } sweeps[] = {{kSinDbv, "amp 250.sin", true},
                {kSinDbv, "amp 300.sin", false},
                {kSinOhm, "amp 250.sini", true}};
  for (const auto& c : sweeps) {
    SCOPED_TRACE(c.file);
    if (!w->Button("ASaveTB")->isChecked()) Click(w, "ASaveTB");
    SinProcess().edited.Unit = c.unit;
    Click(w, "GoTB");
    ASSERT_TRUE(test::MeasurementEnds(w, 30000));
    EXPECT_EQ(w->Button("ASaveTB")->isChecked(), c.autosave_after);
    EXPECT_EQ(w->StatusFileText(), QString("Filename: ") + c.file);
    const TSinEngine& e = SinProcess();
    EXPECT_EQ(ReadSinFile(folder / c.file).results, e.results);
    const fs::path text = (folder / c.file).replace_extension(".txt");
    const std::vector<std::uint8_t> bytes = ReadFileBytes(text);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              SinExportText(e.running, e.results, kSinExportFundamental));
  }
  // The Ohm sweep's text took the first number again: the earlier one was kept aside.
  EXPECT_TRUE(fs::exists(folder / "amp 250.txt.~1~"));
  for (const auto& m : dialogs.Messages()) EXPECT_EQ(m.caption, "INFO") << m.text;
}

}  // namespace
}  // namespace vorn
