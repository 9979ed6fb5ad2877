// The sinusoidal window and its settings dialog on their own, with a recording main window.
#include "sine/ui/sin_main_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "graph/audio_graph.h"
#include "qt_test_support.h"
#include "sine/sine_file.h"
#include "sine/sine_test_data.h"
#include "sine/ui/sin_set_dlg.h"

namespace vorn {
namespace {

// Gives each test a default-made shared engine in SinProcess() and keeps the engine found there,
// so that whatever a test does to the shared engine is undone for the tests after it.
class SinWindowTest : public test::TechniqueWindowTest<TSinMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    found_ = SinProcess();
    SinProcess() = TSinEngine{};
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    // Put back only after the base teardown has run, returning the engine that was in place before
    // SetUp reset it.
    SinProcess() = found_;
  }
  TSinEngine found_;
};

TEST_F(SinWindowTest, ToolbarInItsOrder) {
  TSinMainForm& w = OpenWindow({900, 500});
  EXPECT_EQ(w.windowTitle(), "Sinusoidal");
  const char* names[] = {"GoTB", "ASaveTB", "PProcTB", "MathTB", "SetTB",
                         "PhTB", "Thd2TB",  "Thd3TB",  "Thd4TB", "Thd5TB"};
  // Each button must lie to the right of the one before it; starting at -1 lets the first button
  // sit at x = 0.
  int x = -1;
  for (const char* n : names) {
    QToolButton* b = w.Button(n);
    ASSERT_NE(b, nullptr) << n;
    EXPECT_GT(b->x(), x) << n;
    x = b->x();
  }
  EXPECT_EQ(w.Button("Thd2TB")->toolTip(), "II Harmonic");
  EXPECT_EQ(w.Button("PhTB")->toolTip(), "Display Phase Response");
  EXPECT_EQ(w.Button("PProcTB")->toolTip(), "Execute Process");
  EXPECT_TRUE(w.Button("PProcTB")->isCheckable());
  EXPECT_EQ(w.Button("MathTB")->toolTip(), "Processing Tools");
  EXPECT_TRUE(w.Button("ASaveTB")->isEnabled());
  EXPECT_TRUE(w.Button("ASaveTB")->isCheckable());
  EXPECT_EQ(w.Combo("UnitCB")->itemText(4), "Ohm");
  EXPECT_EQ(w.Combo("ChCB")->itemText(2), "CH BAL");
  EXPECT_EQ(w.Combo("SmoothCB")->itemText(1), "1/12 Octave");
  EXPECT_EQ(w.StatusFileText(), "Filename: ");
  EXPECT_EQ(w.StatusInfoText().toStdString(), SinInfoText(TSinSettings{}));
  EXPECT_EQ(SinProcess().input_offset, 0);  // set when the window is made
  // The unit list changes the edited settings only.
  w.Combo("UnitCB")->setCurrentIndex(4);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
  // emits it by hand to reach the window's handler.
  emit w.Combo("UnitCB")->activated(4);
  EXPECT_EQ(SinProcess().edited.Unit, kSinOhm);
  EXPECT_EQ(SinProcess().running.Unit, kSinDbv);
  // Compact layout.
  w.SetCompactLayout(true);
  // In compact layout both toolbars are disabled and the status bar is hidden; isVisibleTo(&w)
  // checks visibility relative to the window, so it works even if the window itself is not shown.
  EXPECT_FALSE(w.findChild<QWidget*>("SinToolBar")->isEnabled());
  EXPECT_FALSE(w.Graph()->Toolbar()->isEnabled());
  EXPECT_FALSE(w.StatusBar()->isVisibleTo(&w));
  w.SetCompactLayout(false);
  EXPECT_TRUE(w.StatusBar()->isVisibleTo(&w));
  EXPECT_TRUE(w.findChild<QWidget*>("SinToolBar")->isEnabled());
}

TEST_F(SinWindowTest, HarmonicButtonsDisabledForOhmAndAfterVersionFourFiles) {
  TSinMainForm& w = OpenWindow({900, 500});
  // An impedance file.
  SinMeasurement m;
  m.settings.Unit = kSinOhm;
  m.settings.FreqMin = 100;
  m.settings.FreqMax = 1000;
  std::vector<float> plan = {100, 200, 400, 800};
  m.steps = SinStepTableFor(plan);
  for (int i = 0; i < 4; ++i) m.results.Fundamental[i] = {plan[i], 8.0f, 1.0f};
  // Saved as z.sin, but the status line below reads z.sini, so an Ohm measurement ends up under
  // the .sini name.
  const auto path = SaveSinFile(root / "z.sin", m);
  w.OpenFile(path.string());
  ASSERT_TRUE(w.HoldsMeasurement());
  EXPECT_TRUE(w.ImpedanceMode());
  EXPECT_EQ(w.StatusFileText(), "Filename: z.sini");
  for (const char* n : {"Thd2TB", "Thd3TB", "Thd4TB", "Thd5TB"})
    EXPECT_FALSE(w.Button(n)->isEnabled()) << n;
  EXPECT_EQ(w.Graph()->LeftLabel, "Ohm");
  // The first point is the magnitude of 8 + 1i, about 8.062 ohm.
  EXPECT_NEAR(w.Graph()->MainInput.Points[0], std::hypot(8.0, 1.0), 1e-3);

  // A response file: all four.
  m.settings.Unit = kSinDbv;
  for (int i = 0; i < 4; ++i) m.results.Harmonics[0][i] = {plan[i], 0.01f, 0.0f};
  w.OpenFile(SaveSinFile(root / "r.sin", m).string());
  for (const char* n : {"Thd2TB", "Thd3TB", "Thd4TB", "Thd5TB"})
    EXPECT_TRUE(w.Button(n)->isEnabled()) << n;
  QTest::mouseClick(w.Button("Thd2TB"), Qt::LeftButton);
  EXPECT_EQ(w.ShownHarmonic(), 2);
  // The 2nd harmonic table holds 0.01 + 0i at every step, and 20 log10(0.01) = -40, so the
  // harmonic is drawn as -40 with an offset of 30.
  EXPECT_NEAR(w.Graph()->MainInput.Points[0], -40.0, 1e-3);
  EXPECT_EQ(w.Graph()->MainInput.Offset, 30.0f);
  // Opening a file releases them.
  w.OpenFile((root / "r.sin").string());
  EXPECT_EQ(w.ShownHarmonic(), 0);
  EXPECT_FALSE(w.Button("Thd2TB")->isChecked());

  // Version-4 files: the 2nd and 3rd only, and only with distortion data.
  for (const bool distortion : {true, false}) {
    SCOPED_TRACE(distortion);
    // Rewritten on each pass with 40 used entries in each table: three tables when distortion is
    // true, one otherwise.
    WriteFileAtomic(root / "old.FRS", test::V4SinFile(false, distortion, 40));
    // Cleared so that only the warning from this open is counted.
    dialogs.Clear();
    w.OpenFile((root / "old.FRS").string());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "VORN Version 4 File!");
    EXPECT_EQ(w.Button("Thd2TB")->isEnabled(), distortion);
    EXPECT_EQ(w.Button("Thd3TB")->isEnabled(), distortion);
    EXPECT_FALSE(w.Button("Thd4TB")->isEnabled());
    EXPECT_FALSE(w.Button("Thd5TB")->isEnabled());
  }
}

// What the window offers another window (the T&S window's "Sin Data"): the drawn curve
// with the notes, and whether it is an impedance magnitude.
TEST_F(SinWindowTest, CurveShownIsTheDrawnImpedanceMagnitudeOnly) {
  TSinMainForm& w = OpenWindow({900, 500});
  EXPECT_FALSE(w.CurveShown().has_results);
  // With ohm true the fixture is named fixture.sini and uses kSinOhm with no harmonic tables.
  SinMeasurement z = test::AnalyticSinMeasurement(true);
  z.notes = "woofer";
  w.OpenFile(SaveSinFile(root / "z.sin", z).string());
  const ShownCurve ohm = w.CurveShown();
  EXPECT_TRUE(ohm.has_results);
  EXPECT_TRUE(ohm.unit_is_ohm);
  EXPECT_TRUE(ohm.magnitude);
  // The offered curve is the very curve the graph draws, not one rebuilt from the results.
  EXPECT_EQ(ohm.curve, w.Graph()->MainInput);
  EXPECT_EQ(ohm.curve.UnitCode, kUnitOhm);
  EXPECT_EQ(ohm.notes, "woofer");
  QTest::mouseClick(w.Button("PhTB"), Qt::LeftButton);
  EXPECT_FALSE(w.CurveShown().magnitude);
  QTest::mouseClick(w.Button("PhTB"), Qt::LeftButton);
  EXPECT_TRUE(w.CurveShown().magnitude);
  // Results made relative by processing are dB.
  SinProcess().running.Relative = 1;
  EXPECT_FALSE(w.CurveShown().unit_is_ohm);

  w.OpenFile(SaveSinFile(root / "r.sin", test::AnalyticSinMeasurement(false)).string());
  EXPECT_TRUE(w.CurveShown().has_results);
  EXPECT_FALSE(w.CurveShown().unit_is_ohm);
  EXPECT_TRUE(w.CurveShown().magnitude);
  QTest::mouseClick(w.Button("Thd2TB"), Qt::LeftButton);
  EXPECT_FALSE(w.CurveShown().magnitude);  // a harmonic is no magnitude of the response
}

// The dialog: gated forces stepped and Hann, Cancel restores both records.
TEST_F(SinWindowTest, SettingsDialogOkAppliesTheRulesAndCancelRestores) {
  TSinEngine& e = SinProcess();
  e.running.FreqMin = 50;
  // Copies taken before either dialog runs, for the check after Cancel.
  const TSinSettings running = e.running, edited = e.edited;
  {
    TSinSetDlg dlg(e);
    dlg.findChild<QCheckBox*>("SteppedCB")->setChecked(false);
    dlg.findChild<QCheckBox*>("GatedCB")->setChecked(true);
    dlg.findChild<QLineEdit*>("DelayEdit")->setText("500");
    dlg.findChild<QLineEdit*>("FreqMinEdit")->setText("5");
    dlg.findChild<QLineEdit*>("FreqMaxEdit")->setText("30000");
    // OK corrects the inputs: frequencies 5 and 30000 become 10 and 22388 with one warning, and
    // the gated delay of 500 is limited to 320.
    dlg.findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The stepped box is checked again after OK, because gating forces a stepped sweep.
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("SteppedCB")->isChecked());
  }
  EXPECT_EQ(e.edited.Stepped, 1);
  EXPECT_EQ(e.edited.Gated, 1);
  EXPECT_EQ(e.edited.Hann, 1);
  EXPECT_EQ(e.edited.Delay, 320.0f);
  EXPECT_EQ(e.edited.FreqMin, 10.0f);
  EXPECT_EQ(e.edited.FreqMax, 22388.0f);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Frequency Input Values");

  // The edited record goes back to the saved copy, so the second dialog opens on the original
  // settings.
  e.edited = edited;
  {
    TSinSetDlg dlg(e);
    dlg.findChild<QPushButton*>("DefaultButton")->click();
    dlg.findChild<QLineEdit*>("RiseEdit")->setText("12");
    // Neither Default nor the typed rise survives Cancel: both records must equal the copies taken
    // at the start.
    dlg.findChild<QPushButton*>("CancelButton")->click();
  }
  EXPECT_EQ(e.running, running);
  EXPECT_EQ(e.edited, edited);
}

}  // namespace
}  // namespace vorn
