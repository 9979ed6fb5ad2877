#include "sweep/ui/sweep_main_form.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>

#include "core/levels.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/overlay_box.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/virtual_lab.h"
#include "qt_test_support.h"
#include "sweep/sweep_settings_edit.h"
#include "sweep/sweep_views.h"
#include "sweep/ui/sweep_set_dlg.h"
#include "test_support.h"

namespace vorn {
namespace {

float CurveAt(const TCurveRecord& c, float f) {
  const double pos = std::log(f / c.FirstX) / std::log(c.LastX / c.FirstX) * kCurvePoints;
  return c.Points[static_cast<int>(std::lround(pos))];
}

// The lab's distorting device: y = x + 2 h2 x^2 + 4 h3 x^3 on x normalised to the 12 dBu
// full-scale peak, so a sine of peak fraction a has its 2nd harmonic h2 a and its 3rd
// h3 a^2 times the fundamental.
constexpr double kH2 = 0.01, kH3 = 0.01;
constexpr char kDistort[] = "distort:h2=0.01,h3=0.01";

class SweepWindowTest : public test::TechniqueWindowTest<TSweepMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    TSweepProcess& p = SweepProcess();
    found = std::move(p);
    p = TSweepProcess{};
    p.edited = DefaultSweepSettings();
    p.edited.Seconds = 1.0f;
    SetSweepTail(p.edited, 0.5f);
    p.shown.view = SweepViewSettings(p.edited);
    HardwareOptions o;
    o.backend = "sim";
    o.dut = kDistort;
    o.noise = 0;
    o.ideal_board = true;
    Board().InputRange = 0;
    session = std::make_unique<HardwareSession>(o);
    SetLevel(0.0f);
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    SweepProcess() = std::move(found);
  }
  static void SetLevel(float dbu) {
    Board().OutputLevel = dbu;
    SetOutputLevel(dbu);
  }
  TSweepMainForm& Open() { return OpenWindow({900, 600}); }
  static void Measure(TSweepMainForm& w) {
    w.Button("GoTB")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
    ASSERT_TRUE(w.HoldsMeasurement());
  }
  TSweepProcess found;
};

// The linear response stays the device's linear part and the harmonics graph shows the
// 2nd and 3rd harmonics at their analytic levels, falling as a square and a cubic term
// must when the level drops.
TEST_F(SweepWindowTest, LinearResponseAndHarmonicsOfADistortingDevice) {
  TSweepMainForm& w = Open();
  EXPECT_EQ(w.windowTitle(), "Log Sweep - Frequency Response");
  struct Case {
    float level_dbu;
  };
  for (const Case c : {Case{0.0f}, Case{-6.0f}}) {
    SCOPED_TRACE(c.level_dbu);
    SetLevel(c.level_dbu);
    Measure(w);
    const double volts = 0.775 * std::pow(10.0, c.level_dbu / 20.0);
    const double a = volts / kSimMaxOutVolts;
    const TCurveRecord& magnitude = w.FreqGraph()->MainInput;
    for (float f : {100.0f, 1000.0f, 5000.0f})
      EXPECT_NEAR(CurveAt(magnitude, f), 20.0 * std::log10(volts), 0.1) << f;
    w.Button("HarmTB")->click();
    EXPECT_TRUE(w.HarmonicsGraph()->isVisible());
    EXPECT_FALSE(w.FreqGraph()->isVisible());
    EXPECT_EQ(w.windowTitle(), "Log Sweep - Harmonic Distortion");
    const TAudioGraph* h = w.HarmonicsGraph();
    for (float f : {200.0f, 1000.0f, 3000.0f}) {
      EXPECT_NEAR(CurveAt(h->MainInput, f), 20.0 * std::log10(kH2 * a), 0.3) << f;
      EXPECT_NEAR(CurveAt(h->Display[1], f), 20.0 * std::log10(kH3 * a * a), 0.3) << f;
    }
    w.Button("FreqTB")->click();
  }
}

// Every view of the shared response views is reached from the toolbar, with its caption
// and graph; the dB views start at 0 dB.
TEST_F(SweepWindowTest, ViewsSwitchFromTheToolbar) {
  TSweepMainForm& w = Open();
  Measure(w);
  struct Case {
    const char* button;
    const char* caption;
    bool time;
  };
  const Case cases[] = {{"PhTB", "Log Sweep - Frequency Response", false},
                        {"GdTB", "Log Sweep - Frequency Response", false},
                        {"TimeTB", "Log Sweep - Impulse Response", true},
                        {"StepTB", "Log Sweep - Step Response", true},
                        {"ShrTB", "Log Sweep - Schroeder Plot", true},
                        {"EtcTB", "Log Sweep - ETC Plot", true},
                        {"HarmTB", "Log Sweep - Harmonic Distortion", false},
                        {"FreqTB", "Log Sweep - Frequency Response", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(w.Button(c.button)->isVisible());
    w.Button(c.button)->click();
    EXPECT_EQ(w.windowTitle(), c.caption);
    EXPECT_EQ(w.TimeGraph()->isVisible(), c.time);
  }
  // Group delay was the last frequency display chosen: the delay of the lab's chain is
  // flat, well inside a millisecond.
  EXPECT_EQ(w.Views().Display(), kDisplayGroupDelay);
  EXPECT_NEAR(CurveAt(w.FreqGraph()->MainInput, 1000.0f), 0.0, 1.0);
  w.Button("TimeTB")->click();
  w.Button("ShrTB")->click();
  EXPECT_NEAR(w.TimeGraph()->SampleData[0], 0.0f, 1e-3f);
}

// A sweep whose capture clipped paints the window red until the next sweep starts; one
// that fits leaves it as it was.
TEST_F(SweepWindowTest, AClippedCaptureColoursTheWindowUntilTheNextStart) {
  TSweepMainForm& w = Open();
  for (const test::ClippingCase& c : test::kClippingCases) {
    SCOPED_TRACE(c.level_dbu);
    test::SetLevelAndRange(c);
    Measure(w);
    EXPECT_EQ(SweepProcess().shown.result.overload, c.overload);
    EXPECT_EQ(test::ShowsOverload(w), c.overload);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// Save As writes the measurement shown; opening the file shows it again in a fresh window.
TEST_F(SweepWindowTest, SaveAndOpenAgain) {
  TSweepMainForm& w = Open();
  Measure(w);
  const TSweepResult result = SweepProcess().shown.result;
  const TCurveRecord magnitude = w.FreqGraph()->MainInput;
  const std::string path = (root.path() / "data/d.lsw").string();
  w.SaveFile(path);
  EXPECT_EQ(w.StatusFileText(), "Filename: d.lsw");
  window.reset();
  SweepProcess().data_present = false;
  SweepProcess().shown = SweepDocument{};
  TSweepMainForm& again = Open();
  EXPECT_FALSE(again.HoldsMeasurement());
  again.OpenFile(path);
  ASSERT_TRUE(again.HoldsMeasurement());
  EXPECT_EQ(SweepProcess().shown.result, result);
  EXPECT_EQ(again.FreqGraph()->MainInput, magnitude);
  EXPECT_EQ(again.StatusFileText(), "Filename: d.lsw");
  EXPECT_NE(again.StatusSettingsText().indexOf("CH A"), -1);
}

// A file keeps whether its capture clipped: the window shows it in red as it did after the
// sweep, a file without it gives the normal colour back, and a window opened again shows the
// measurement it holds in its colour.
TEST_F(SweepWindowTest, AFileSavedWithOverloadOpensRed) {
  TSweepMainForm& w = Open();
  Measure(w);
  SweepDocument clipped = SweepProcess().shown;
  clipped.result.overload = true;
  const std::string clipped_path = (root.path() / "data/clipped.lsw").string();
  const std::string clean_path = (root.path() / "data/clean.lsw").string();
  SaveSweepFile(clipped_path, clipped);
  w.SaveFile(clean_path);
  struct Case {
    const std::string& path;
    bool overload;
  };
  for (const Case& c :
       {Case{clipped_path, true}, Case{clean_path, false}, Case{clipped_path, true}}) {
    SCOPED_TRACE(c.path);
    w.OpenFile(c.path);
    EXPECT_EQ(test::ShowsOverload(w), c.overload);
  }
  window.reset();
  EXPECT_TRUE(test::ShowsOverload(Open()));
}

// Closing keeps what the user did to the graphs: an overlay stored in the frequency graph
// is there again in the next window, beside the measurement. A damaged state file leaves
// its graph as a new window has it, without a message.
TEST_F(SweepWindowTest, ClosingKeepsTheStoredOverlaysForTheNextWindow) {
  TSweepMainForm& w = Open();
  Measure(w);
  w.FreqGraph()->StoreOverlay(1);
  const TCurveRecord stored = w.FreqGraph()->Display[1];
  ASSERT_TRUE(stored.Shown);
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    window->close();
    window.reset();
    if (damaged) std::filesystem::resize_file(root.path() / "TEMP/swpfreq.grf", 1000);
    TSweepMainForm& again = Open();
    ASSERT_TRUE(again.HoldsMeasurement());
    EXPECT_EQ(again.FreqGraph()->Display[1].Shown != 0, !damaged);
    EXPECT_EQ(again.FreqGraph()->OverlayBox(1)->isChecked(), !damaged);
    if (!damaged) {
      EXPECT_EQ(again.FreqGraph()->Display[1].Points, stored.Points);
    }
  }
  EXPECT_TRUE(dialogs.Messages().empty());
}

// In dBRel the levels are relative to the reference in force when the measurement
// started (0.5 V here): the 0 dBu wire-like chain reads 20 log10(0.775 / 0.5) dB, the
// status bar names the reference, and the file keeps it when the reference has changed.
TEST_F(SweepWindowTest, DbRelIsRelativeToTheReferenceAtTheStart) {
  struct Restore {
    float r = RelativeReferenceDb();
    ~Restore() { SetRelativeReferenceDb(r); }
  } restore;
  SetRelativeReferenceDb(static_cast<float>(20.0 * std::log10(0.5)));
  SweepProcess().edited.Unit = kMlsDbrel;
  TSweepMainForm& w = Open();
  Measure(w);
  const double want = 20.0 * std::log10(0.775 / 0.5);
  for (float f : {100.0f, 1000.0f, 5000.0f})
    EXPECT_NEAR(CurveAt(w.FreqGraph()->MainInput, f), want, 0.1) << f;
  EXPECT_NE(w.StatusSettingsText().indexOf("dBRel 0.5000V  "), -1)
      << w.StatusSettingsText().toStdString();
  EXPECT_NEAR(SweepProcess().shown.settings.RelRef, -6.0206f, 1e-4f);
  const TCurveRecord magnitude = w.FreqGraph()->MainInput;
  const std::string path = (root.path() / "data/rel.lsw").string();
  w.SaveFile(path);
  SetRelativeReferenceDb(0.0f);
  window.reset();
  SweepProcess().data_present = false;
  SweepProcess().shown = SweepDocument{};
  TSweepMainForm& again = Open();
  again.OpenFile(path);
  ASSERT_TRUE(again.HoldsMeasurement());
  EXPECT_EQ(again.FreqGraph()->MainInput, magnitude);
  EXPECT_NE(again.StatusSettingsText().indexOf("dBRel 0.5000V"), -1);
}

// The dialog applies the sweep's rules: a field out of range keeps it open with the rule's
// text and the settings unchanged; valid fields are taken.
TEST(SweepSetDlg, RefusesWhatTheRulesRefuseAndTakesTheRest) {
  test::App();
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  TSweepSettings s = DefaultSweepSettings();
  const TSweepSettings before = s;
  TSweepSetDlg dlg(s);
  EXPECT_EQ(dlg.property("helpContext").toInt(), 14100);  // F1 opens the settings' page
  struct Case {
    const char* field;
    const char* text;
  };
  for (const Case c :
       {Case{"SecondsEdit", "0.1"}, Case{"StopEdit", "40"}, Case{"StartEdit", "x"}}) {
    SCOPED_TRACE(c.field);
    dialogs.Clear();
    TSweepSetDlg bad(s);
    bad.findChild<QLineEdit*>(c.field)->setText(c.text);
    bad.OkClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
    EXPECT_EQ(s, before);
  }
  dialogs.Clear();
  dlg.findChild<QLineEdit*>("SecondsEdit")->setText("3");
  dlg.findChild<QLineEdit*>("TailEdit")->setText("0.2");
  dlg.OkClick();
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(s.Seconds, 3.0f);
  EXPECT_EQ(s.TailSeconds, 0.2f);
  EXPECT_EQ(s.Size, SweepSizeForTail(0.2f, s.Rate));  // cut to what the tail holds
}

}  // namespace
}  // namespace vorn
