#include "mls/ui/mls_main_form.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <numbers>

#include "core/levels.h"
#include "files/autosave.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/model/geometry.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/backends/lab_faults.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/mic_tables.h"
#include "hardware/microphone.h"
#include "hardware/virtual_lab.h"
#include "lab_fault_reasons.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_file.h"
#include "mls/mls_spectrum.h"
#include "mls/ui/mls_set_dlg.h"
#include "qt_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::App;
using test::RecordingFrame;

// The value of a log-grid curve at frequency f (nearest point).
float CurveAt(const TCurveRecord& c, float f) {
  const double pos = std::log(f / c.FirstX) / std::log(c.LastX / c.FirstX) * kCurvePoints;
  return c.Points[static_cast<int>(std::lround(pos))];
}

class MlsWindowTest : public test::TechniqueWindowTest<TMlsMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    TMlsProcess& p = MlsProcess();
    p.engine = TMlsEngine{};
    p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    p.name_notes = {};
    p.was_open_with_data = false;
    HardwareOptions o;
    o.backend = "sim";
    o.dut = "wire";
    o.noise = 0;
    o.ideal_board = true;  // the window's levels against exact ones
    Board().InputRange = 0;
    Board().OutputLevel = 0.0f;
    session = std::make_unique<HardwareSession>(o);
  }
  TMlsMainForm& Open() { return OpenWindow({900, 600}); }
  // The window holding a first measurement of 4k.
  TMlsMainForm& OpenWithA4kResult() {
    TMlsMainForm& w = Open();
    MlsProcess().settings.edited.Size = 4096;
    MlsProcess().settings.edited.WindowStop = 4095;
    Measure(w);
    return w;
  }
  // Go (or `start`), then the passes run from the event loop until the measurement ends.
  template <typename Start>
  static void Measure(TMlsMainForm& w, Start start) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
  }
  static void Measure(TMlsMainForm& w) {
    Measure(w, [&] { w.GoButtonClick(); });
  }
  // Go with the lab's `fault` set: the measurement ends with an ERROR box whose text starts
  // with `reason`, the previous result stays as it was and the window is ready again. The
  // fault is cleared afterwards.
  void FailsAndKeepsTheResult(TMlsMainForm& w, const std::string& fault,
                              const std::string& reason) {
    const TMlsProcess& p = MlsProcess();
    const std::vector<float> previous = p.engine.arrays.impulse_re;
    const TCurveRecord curve = w.FreqGraph()->MainInput;
    dialogs.Clear();
    SetLabFault(fault);
    Measure(w);
    SetLabFault("");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("The measurement stopped: " + reason, 0), 0u)
        << dialogs.Messages()[0].text;
    EXPECT_EQ(p.engine.arrays.impulse_re, previous);
    EXPECT_EQ(w.FreqGraph()->MainInput.Points, curve.Points);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.Button("GoTB")->isEnabled());
  }
};

TEST_F(MlsWindowTest, GoMeasuresTheWireAtTheOutputLevel) {
  TMlsMainForm& w = Open();
  EXPECT_EQ(w.windowTitle(), "MLS - Frequency Response");
  EXPECT_FALSE(w.HoldsMeasurement());
  Measure(w, [&] { w.Button("GoTB")->click(); });
  ASSERT_TRUE(w.HoldsMeasurement());
  // 0 dBu out through a wire reads 0.775 V: -2.21 dBV across the band.
  const TCurveRecord& c = w.FreqGraph()->MainInput;
  for (float f : {100.0f, 1000.0f, 10000.0f}) {
    EXPECT_NEAR(CurveAt(c, f), 20.0 * std::log10(0.775), 0.1) << f;
  }
  EXPECT_EQ(w.StatusFileText(), "Filename: ");
  EXPECT_EQ(w.StatusSettingsText(),
            "CH A   dBV   Unsmoothed   48kHz   16K   Rectangular   Start 0.00ms    Stop "
            "341.31ms    FreqLO 2.93Hz    ");
  // The main window heard of the measurement first, then of each pass around the box poll.
  ASSERT_FALSE(frame.sent.empty());
  EXPECT_EQ(frame.sent.front(), std::make_pair(int(WM_HW_CHANGED), 0));
  EXPECT_NE(
      std::find(frame.sent.begin(), frame.sent.end(), std::make_pair(int(WM_TIMER_ENABLE), 0)),
      frame.sent.end());
  EXPECT_EQ(frame.sent.back(), std::make_pair(int(WM_TIMER_ENABLE), 1));
}

// A capture that clipped paints the window red until the next measurement starts; one
// that fits leaves it as it was.
TEST_F(MlsWindowTest, AClippedCaptureColoursTheWindowUntilTheNextStart) {
  TMlsMainForm& w = OpenWithA4kResult();
  EXPECT_FALSE(test::ShowsOverload(w));
  for (const test::ClippingCase& c : test::kClippingCases) {
    SCOPED_TRACE(c.level_dbu);
    test::SetLevelAndRange(c);
    Measure(w);
    EXPECT_EQ(MlsProcess().engine.overload, c.overload);
    EXPECT_EQ(test::ShowsOverload(w), c.overload);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// Ohm without the calibration of the rate and size is a voltage ratio: the status bar says
// so plainly until a calibration is there (and not for a file opened later).
TEST_F(MlsWindowTest, OhmWithoutCalibrationSaysItIsNotAnImpedance) {
  TMlsProcess& p = MlsProcess();
  p.settings.edited.Unit = kMlsOhm;
  SetMlsSize(p.settings.edited, 4096);
  TMlsMainForm& w = Open();
  Measure(w, [&] { w.Button("GoTB")->click(); });
  ASSERT_TRUE(w.HoldsMeasurement());
  EXPECT_TRUE(w.StatusSettingsText().startsWith(
      "NOT AN IMPEDANCE: no MLS calibration for this rate and size - run the MLS calibration"))
      << w.StatusSettingsText().toStdString();
  // Nor does the T&S window get it as an impedance.
  EXPECT_TRUE(w.CurveShown().has_results);
  EXPECT_FALSE(w.CurveShown().unit_is_ohm);

  std::vector<float> re(4096, 1.0f), im(4096, 0.0f);
  WriteMlsCalibration(48000, 12, re, im);
  Measure(w, [&] { w.Button("GoTB")->click(); });
  EXPECT_FALSE(w.StatusSettingsText().contains("NOT AN IMPEDANCE"))
      << w.StatusSettingsText().toStdString();
  const ShownCurve shown = w.CurveShown();
  EXPECT_TRUE(shown.has_results && shown.unit_is_ohm && shown.magnitude);
  EXPECT_EQ(shown.curve.UnitCode, kUnitOhm);
  EXPECT_EQ(shown.curve.Points, w.FreqGraph()->MainInput.Points);
}

// Every toolbar button draws its icon, from the set that suits the palette: the dark set
// while the window colour is dark.
TEST_F(MlsWindowTest, ToolbarIconsComeFromTheSetOfThePalette) {
  auto images = [this] {
    std::vector<QImage> out;
    for (QToolButton* b : window->findChild<QWidget*>("MlsToolBar")->findChildren<QToolButton*>()) {
      const QPixmap pm = b->icon().pixmap(QSize(22, 22));
      EXPECT_FALSE(pm.isNull()) << b->objectName().toStdString();
      out.push_back(pm.toImage());
    }
    return out;
  };
  Open();
  const std::vector<QImage> light = images();
  EXPECT_EQ(light.size(), 14u);
  window.reset();

  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  QApplication::setPalette(dark);
  Open();
  const std::vector<QImage> dark_set = images();
  QApplication::setPalette(before);
  ASSERT_EQ(dark_set.size(), light.size());
  for (std::size_t i = 0; i < light.size(); ++i) EXPECT_NE(dark_set[i], light[i]) << i;
}

TEST_F(MlsWindowTest, TimeViewsSetCaptionsScalesAndMenuCommands) {
  TMlsMainForm& w = Open();
  Measure(w);
  w.Button("TimeTB")->click();
  EXPECT_EQ(w.windowTitle(), "MLS - Impulse Response");
  EXPECT_TRUE(w.TimeGraph()->isVisible());
  EXPECT_FALSE(w.FreqGraph()->isVisible());
  EXPECT_FALSE(w.Button("PhTB")->isVisible());
  EXPECT_TRUE(w.Button("StepTB")->isVisible());
  w.Button("StepTB")->click();
  EXPECT_EQ(w.windowTitle(), "MLS - Step Response");
  w.Button("ShrTB")->click();
  EXPECT_EQ(w.windowTitle(), "MLS - Schroeder Plot");
  EXPECT_EQ(w.TimeGraph()->YLabel, "dB");
  EXPECT_FLOAT_EQ(w.TimeGraph()->YMax, 0.0f);
  EXPECT_FLOAT_EQ(w.TimeGraph()->YMin, -50.0f);
  std::vector<std::string> texts;
  for (const AnalysisCommand& c : w.AnalysisCommands()) texts.push_back(c.text);
  // "Process" is listed because "Execute Process" can be used.
  EXPECT_EQ(texts, (std::vector<std::string>{"&Go", "Autosave", "Loop", "Process",
                                             "Processing Tools", "&Settings", "&Time", "&Frequency",
                                             "&Impulse", "Ste&p", "Schroeder &Decay", "&ETC"}));
  w.Button("FreqTB")->click();
  EXPECT_EQ(w.windowTitle(), "MLS - Frequency Response");
  EXPECT_EQ(w.AnalysisCommands()[8].text, "&Phase");
}

TEST_F(MlsWindowTest, SavedFileOpensAgainWithTheSameData) {
  TMlsMainForm& w = Open();
  Measure(w);
  const std::string path = (root / "data/wire.mls").string();
  w.SaveFile(path);
  EXPECT_EQ(w.StatusFileText(), "Filename: wire.mls");
  const std::vector<float> impulse = MlsProcess().engine.arrays.impulse_re;
  const MlsDocument doc = ReadMlsFile(path);
  EXPECT_EQ(doc.arrays.impulse_re, impulse);

  MlsProcess().engine.arrays.impulse_re.assign(impulse.size(), 0.0f);
  w.OpenFile(path);
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, impulse);
  EXPECT_EQ(w.StatusFileText(), "Filename: wire.mls");
}

TEST_F(MlsWindowTest, OhmDataAreSavedAsMlsi) {
  TMlsMainForm& w = Open();
  w.findChild<QComboBox*>("UnitCB")->setCurrentIndex(4);
  w.UnitCBChange(4);
  Measure(w);
  EXPECT_TRUE(w.ImpedanceMode());
  w.SaveFile((root / "data/z.mls").string());
  EXPECT_TRUE(std::filesystem::exists(root / "data/z.mlsi"));
  EXPECT_FALSE(std::filesystem::exists(root / "data/z.mls"));
  EXPECT_EQ(w.StatusFileText(), "Filename: z.mlsi");
}

TEST_F(MlsWindowTest, WindowMarkersMoveTheGateAndTheStatus) {
  TMlsMainForm& w = Open();
  Measure(w);
  w.Button("TimeTB")->click();
  w.TimeGraph()->WindowStart = 48;
  w.TimeGraph()->WindowStop = 480;
  emit w.TimeGraph()->GraphMessage(WM_GRAPH_WINDOW, 0);
  EXPECT_EQ(MlsProcess().settings.running.WindowStart, 48);
  EXPECT_EQ(MlsProcess().settings.edited.WindowStop, 480);
  EXPECT_TRUE(w.StatusSettingsText().contains("Start 1.00ms    Stop 10.00ms    FreqLO 111.11Hz"))
      << w.StatusSettingsText().toStdString();
}

TEST_F(MlsWindowTest, ClosingKeepsADumpThatTheNextWindowReloads) {
  TMlsMainForm& w = Open();
  Measure(w);
  const std::vector<float> impulse = MlsProcess().engine.arrays.impulse_re;
  w.close();
  EXPECT_EQ(ReadFileBytes(root / "TEMP/mlsdump.dat").size(), 184u + 5u * 4u * 16384u);
  MlsProcess().engine.arrays.Resize(1024);
  MlsProcess().engine.data_present = false;
  TMlsMainForm& again = Open();
  EXPECT_TRUE(again.HoldsMeasurement());
  EXPECT_EQ(MlsProcess().engine.arrays.impulse_re, impulse);
}

TEST_F(MlsWindowTest, CancelOnStartPlayingMeasuresNothing) {
  TMlsMainForm& w = Open();
  frame.prompt = true;
  dialogs.QueueAnswer(MsgAnswer::Cancel);
  w.Button("GoTB")->click();
  EXPECT_FALSE(w.HoldsMeasurement());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Start playing?");
  EXPECT_TRUE(frame.sent.empty());
  Measure(w, [&] { w.Button("GoTB")->click(); });  // OK this time
  EXPECT_TRUE(w.HoldsMeasurement());
}

TEST_F(MlsWindowTest, ManualAveragingWaitsAfterEveryPassButTheLast) {
  TMlsMainForm& w = Open();
  MlsProcess().settings.edited.Averages = 3;
  MlsProcess().settings.edited.AvgMode = 1;
  Measure(w);
  int waits = 0;
  for (const auto& m : dialogs.Messages()) waits += m.text == "Waiting for OK";
  EXPECT_EQ(waits, 2);
}

// The passes of an averaging run from the event loop: between two of them a key, a click
// or closing the window ends it, and the window keeps the result it showed before.
TEST_F(MlsWindowTest, AveragingEndsBetweenPassesAndKeepsThePreviousResult) {
  TMlsMainForm& w = OpenWithA4kResult();
  TMlsProcess& p = MlsProcess();
  const std::vector<float> previous = p.engine.arrays.impulse_re;
  const std::vector<float> spectrum = p.engine.arrays.spectrum_re;
  const TCurveRecord curve = w.FreqGraph()->MainInput;
  int passes = 0;
  p.engine.callbacks.pass_done = [&passes](int) { ++passes; };

  const std::pair<const char*, std::function<void()>> stops[] = {
      {"Escape", [&] { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"a letter", [&] { QTest::keyClick(&w, Qt::Key_A); }},
      {"a click", [&] { QTest::mouseClick(&w, Qt::LeftButton); }},
      {"the loop button's owner stopping it", [&] { w.StopLoop(); }},
      {"closing the window", [&] { w.close(); }},
  };
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    w.show();
    p.settings.edited.Averages = 99999999;
    p.settings.edited.Rate = 24000;  // a result would change rate
    passes = 0;
    w.GoButtonClick();
    ASSERT_TRUE(w.IsMeasuring());
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= 2; }, 30000));
    stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 5000));
    const int at_stop = passes;
    QTest::qWait(20);
    EXPECT_EQ(passes, at_stop);
    EXPECT_EQ(p.engine.arrays.impulse_re, previous);
    EXPECT_EQ(p.engine.arrays.spectrum_re, spectrum);
    EXPECT_EQ(p.settings.running.Rate, 48000);
    EXPECT_EQ(p.settings.running.Averages, 1);
    EXPECT_EQ(w.FreqGraph()->MainInput.Points, curve.Points);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_TRUE(p.was_open_with_data);

  // Without a stop the same averaging completes and replaces the result.
  p.settings.edited.Averages = 2;
  Measure(w);
  EXPECT_EQ(p.settings.running.Rate, 24000);
  EXPECT_NE(p.engine.arrays.impulse_re, previous);
}

// A device that fails in the middle of a measurement ends it with the reason in an ERROR
// box; the previous result stays as it was, the window is ready again, and once the device
// is back the same Go measures.
TEST_F(MlsWindowTest, AFailingDeviceEndsTheMeasurementWithItsReasonAndKeepsTheResult) {
  TMlsMainForm& w = OpenWithA4kResult();
  TMlsProcess& p = MlsProcess();
  // Each retry measures another device, so a result that changed is the retry's own.
  const char* duts[] = {"lowpass1:fc=1000", "wire"};
  int turn = 0;
  for (const char* fault : {"stall", "short", "overrun", "unplug"}) {
    SCOPED_TRACE(fault);
    const std::vector<float> previous = p.engine.arrays.impulse_re;
    const TCurveRecord curve = w.FreqGraph()->MainInput;
    FailsAndKeepsTheResult(w, fault, test::AudioFaultReason(fault));

    CurrentVirtualLab()->SetDut(duts[turn++ % 2]);
    dialogs.Clear();
    Measure(w, [&] { w.Button("GoTB")->click(); });
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_NE(p.engine.arrays.impulse_re, previous);
    EXPECT_NE(w.FreqGraph()->MainInput.Points, curve.Points);
  }
}

// With automatic ranging on, the measurement switches the box; a box that answers garbage,
// nothing or late while it does ends the measurement with the reason, keeps the previous
// result and leaves the window ready. Once the box answers again (the main window's watch
// finds it) the same Go measures with the range it switches.
TEST_F(MlsWindowTest, ABoxThatFailsWhileRangingEndsTheMeasurementAndKeepsTheResult) {
  TMlsMainForm& w = OpenWithA4kResult();
  frame.autorange = true;
  // A quiet output: the ranging steps the input range down after the first cycle.
  Board().OutputLevel = -30.0f;
  SetOutputLevel(-30.0f);
  for (const char* fault : {"box-garbage", "box-silent", "box-late"}) {
    SCOPED_TRACE(fault);
    Board().InputRange = 0;
    SetInputRange(0);
    ASSERT_TRUE(BoxPresent());
    FailsAndKeepsTheResult(w, fault, kBoxLostText);

    ASSERT_TRUE(BoxHandshake());
    Board().InputRange = 0;
    SetInputRange(0);
    dialogs.Clear();
    Measure(w, [&] { w.Button("GoTB")->click(); });
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_LT(Board().InputRange, 0);
    // -30 dBu through the wire: -32.21 dBV, whatever range the ranging chose.
    EXPECT_NEAR(CurveAt(w.FreqGraph()->MainInput, 1000.0f), 20.0 * std::log10(0.775) - 30.0, 0.1);
  }
}

// Back in the frequency domain the spectrum is the transform of the gated impulse alone:
// samples start ... stop (both kept, Rectangular) moved to time 0, nothing else. A
// first-order low-pass has a tail that the gate cuts while it is still 7 % of the peak,
// so a sample too many or too few would show.
TEST_F(MlsWindowTest, BackToFrequencyAfterMovingTheMarkersUsesTheNewGate) {
  CurrentVirtualLab()->SetDut("lowpass1:fc=1000");
  TMlsMainForm& w = Open();
  Measure(w);
  const std::vector<float> full_gate = MlsProcess().engine.arrays.spectrum_re;
  w.Button("TimeTB")->click();
  constexpr int kStart = 2, kStop = 24;
  w.TimeGraph()->WindowStart = kStart;
  w.TimeGraph()->WindowStop = kStop;
  w.Button("FreqTB")->click();
  EXPECT_EQ(MlsProcess().settings.running.WindowStart, kStart);
  EXPECT_EQ(MlsProcess().settings.running.WindowStop, kStop);
  const TMlsArrays& a = MlsProcess().engine.arrays;
  const int n = a.N;
  double scale = 0.0;
  for (int j = kStart; j <= kStop; ++j) scale += std::hypot(a.impulse_re[j], a.impulse_im[j]);
  ASSERT_GT(std::abs(a.impulse_re[kStop]), 0.05 * std::abs(a.impulse_re[0]));
  for (int k = 0; k < n; k += 7) {
    std::complex<double> x = 0.0;
    for (int j = kStart; j <= kStop; ++j)
      x += std::complex<double>(a.impulse_re[j], a.impulse_im[j]) *
           std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) * (j - kStart) / n);
    ASSERT_NEAR(a.spectrum_re[k], x.real(), 1e-5 * scale) << k;
    ASSERT_NEAR(a.spectrum_im[k], x.imag(), 1e-5 * scale) << k;
  }
  EXPECT_NE(a.spectrum_re, full_gate);
}

TEST_F(MlsWindowTest, CompactModeHidesTheStatusAndDisablesTheToolbar) {
  TMlsMainForm& w = Open();
  w.SetCompactLayout(true);
  EXPECT_FALSE(w.findChild<QWidget*>("StatusBar")->isVisible());
  EXPECT_FALSE(w.Button("GoTB")->isEnabled());
  EXPECT_FALSE(w.findChild<QComboBox*>("UnitCB")->isEnabled());
  w.SetCompactLayout(false);
  EXPECT_TRUE(w.findChild<QWidget*>("StatusBar")->isVisible());
  EXPECT_EQ(w.findChild<QWidget*>("StatusBar")->height(), 28);
  EXPECT_TRUE(w.Button("GoTB")->isEnabled());
}

// Phase and group delay are drawn against the right scale ("Deg" / "ms"), the magnitude's
// scale staying on the left; the right scale's buttons act on them and are stored.
TEST_F(MlsWindowTest, PhaseAndGroupDelayGoOnTheRightScale) {
  TMlsMainForm& w = Open();
  Measure(w);
  TAudioGraph& g = *w.FreqGraph();
  EXPECT_EQ(g.MainInput.Axis, 0);
  EXPECT_FALSE(g.RightAxis);
  EXPECT_TRUE(w.CurveShown().magnitude);
  w.Button("PhTB")->click();
  EXPECT_EQ(g.MainInput.Axis, 1);
  EXPECT_EQ(g.MainInput.UnitCode, kUnitDegrees);
  EXPECT_FALSE(w.CurveShown().magnitude);
  EXPECT_TRUE(g.RightAxis);
  EXPECT_EQ(g.RightLabel, "Deg");
  EXPECT_EQ(g.LeftLabel, "dBV");
  EXPECT_FLOAT_EQ(g.LeftMax, 10.0f);  // the magnitude scale stays as it was
  EXPECT_FLOAT_EQ(g.LeftMin, -40.0f);
  EXPECT_FLOAT_EQ(g.RightMax, 180.0f);
  EXPECT_FLOAT_EQ(g.RightMin, -180.0f);
  g.ExpandScale();  // -180..180 expands to 0..180 with the top kept
  EXPECT_FLOAT_EQ(g.RightMax, 180.0f);
  EXPECT_FLOAT_EQ(g.RightMin, 0.0f);
  EXPECT_FLOAT_EQ(g.LeftMin, -40.0f);
  for (const TMlsSettings* s : {&MlsProcess().settings.running, &MlsProcess().settings.edited}) {
    EXPECT_FLOAT_EQ(s->PhaseTop, 180.0f);
    EXPECT_FLOAT_EQ(s->PhaseBottom, 0.0f);
    EXPECT_FLOAT_EQ(s->MagBottom, -40.0f);
  }

  w.Button("GdTB")->click();
  EXPECT_FALSE(w.Button("PhTB")->isChecked());
  EXPECT_EQ(g.MainInput.Axis, 1);
  EXPECT_EQ(g.MainInput.UnitCode, kUnitMs);
  EXPECT_EQ(g.RightLabel, "ms");
  EXPECT_FLOAT_EQ(g.RightMax, 10.0f);  // the stored delay scale
  EXPECT_FLOAT_EQ(g.RightMin, -10.0f);
  g.MoveCurveUp();
  EXPECT_FLOAT_EQ(MlsProcess().settings.running.GdTop, 6.0f);
  EXPECT_FLOAT_EQ(MlsProcess().settings.running.GdBottom, -14.0f);

  w.Button("GdTB")->click();  // released: magnitude again
  EXPECT_EQ(g.MainInput.Axis, 0);
  EXPECT_FALSE(g.RightAxis);
  EXPECT_EQ(g.LeftLabel, "dBV");
}

// Wrapped phase always spans the full circle, whatever scale was stored and whether or not
// the main window's Autoscale is on.
TEST_F(MlsWindowTest, WrappedPhaseAlwaysShowsTheFullCircle) {
  TMlsMainForm& w = Open();
  Measure(w);
  for (TMlsSettings* s : {&MlsProcess().settings.running, &MlsProcess().settings.edited}) {
    s->PhaseTop = 90.0f;
    s->PhaseBottom = -90.0f;
  }
  for (bool autoscale : {false, true}) {
    frame.autoscale = autoscale;
    w.Button("PhTB")->click();
    EXPECT_FLOAT_EQ(w.FreqGraph()->RightMax, 180.0f) << autoscale;
    EXPECT_FLOAT_EQ(w.FreqGraph()->RightMin, -180.0f) << autoscale;
    w.Button("PhTB")->click();
  }
  // Unwrapped, the stored scale holds without Autoscale.
  MlsProcess().settings.running.Wrapped = 0;
  frame.autoscale = false;
  w.Button("PhTB")->click();
  EXPECT_FLOAT_EQ(w.FreqGraph()->RightMax, 90.0f);
  EXPECT_FLOAT_EQ(w.FreqGraph()->RightMin, -90.0f);
}

// The Schroeder and ETC views are scaled by the window: a fifth of the span (rounded) per
// move, never above 0 dB when raising, the span table for expand and compress.
TEST_F(MlsWindowTest, DecayViewsFollowTheWindowsScaleRules) {
  TMlsMainForm& w = Open();
  Measure(w);
  w.Button("TimeTB")->click();
  TAudioGraphLin& g = *w.TimeGraph();
  EXPECT_FALSE(g.OwnerScaled);
  for (const char* view : {"ShrTB", "EtcTB"}) {
    w.Button(view)->click();
    EXPECT_TRUE(g.OwnerScaled) << view;
    const struct {
      void (TAudioGraphLin::*action)();
      float top, bottom;
    } steps[] = {
        {&TAudioGraphLin::MoveCurveUp, -10.0f, -60.0f},   // 0..-50 lowered by 10
        {&TAudioGraphLin::MoveCurveDown, 0.0f, -50.0f},   // raised back
        {&TAudioGraphLin::MoveCurveDown, 0.0f, -50.0f},   // not above 0 dB
        {&TAudioGraphLin::ExpandScale, 0.0f, -25.0f},     // span 50 -> 25, top kept
        {&TAudioGraphLin::MoveCurveUp, -5.0f, -30.0f},    // a fifth of 25
        {&TAudioGraphLin::CompressScale, -5.0f, -55.0f},  // span 25 -> 50
        {&TAudioGraphLin::CompressScale, -5.0f, -105.0f},
    };
    for (const auto& st : steps) {
      (g.*st.action)();
      EXPECT_FLOAT_EQ(g.YMax, st.top) << view;
      EXPECT_FLOAT_EQ(g.YMin, st.bottom) << view;
      EXPECT_FLOAT_EQ(g.YSpan, st.top - st.bottom) << view;
    }
    // The impulse scale stored in the settings is not touched by the dB views.
    EXPECT_FLOAT_EQ(MlsProcess().settings.running.TimeTop, 1.0f);
    EXPECT_FLOAT_EQ(MlsProcess().settings.running.TimeBottom, -1.0f);
  }
  w.Button("ImpulseTB")->click();
  EXPECT_FALSE(g.OwnerScaled);
  g.ExpandScale();  // the graph's own symmetric rule again
  EXPECT_FLOAT_EQ(g.YMax, -g.YMin);
}

// A new measurement shows its whole impulse, however the last one was zoomed.
TEST_F(MlsWindowTest, EachMeasurementResetsTheTimeZoom) {
  TMlsMainForm& w = Open();
  Measure(w);
  w.Button("TimeTB")->click();
  TAudioGraphLin& g = *w.TimeGraph();
  g.TimeMin = 2.0f;
  g.TimeMax = 10.0f;
  g.Zoomed = true;
  emit g.GraphMessage(WM_GRAPH_XRANGE, 0);
  ASSERT_FLOAT_EQ(MlsProcess().settings.running.TimeXStop, 10.0f);
  Measure(w);
  const float full = 16384.0f / 48000.0f * 1000.0f;
  EXPECT_FLOAT_EQ(g.TimeMin, 0.0f);
  EXPECT_FLOAT_EQ(g.TimeMax, full);
  EXPECT_FALSE(g.Zoomed);
  for (const TMlsSettings* s : {&MlsProcess().settings.running, &MlsProcess().settings.edited}) {
    EXPECT_FLOAT_EQ(s->TimeXStart, 0.0f);
    EXPECT_FLOAT_EQ(s->TimeXStop, full);
  }
}

// Microphone table A for the test's lifetime, its correction off at first: 1 dB high
// everywhere; phase lead 0 up to 100 Hz, 20 degrees from 10 kHz, linear in log frequency
// between (10 degrees at 1 kHz).
struct MicTableA {
  MicTableA() {
    std::ofstream(MicTablePath(MicInput::A), std::ios::binary) << "100 1 0\n10000 1 20\n";
    LoadMicTables();
  }
  ~MicTableA() {
    SetMicCorrection(MicInput::A, false);
    std::ofstream(MicTablePath(MicInput::A), std::ios::binary | std::ios::trunc);
    LoadMicTables();  // a file without points leaves no table
  }
};

// In dBSPL with the channel's correction on, the microphone's table is taken off the
// magnitude (first column) and the phase (second column); the group delay stays as
// measured.
TEST_F(MlsWindowTest, MicrophoneCorrectionAppliesToMagnitudeAndPhaseOnly) {
  const MicTableA table;
  TMlsMainForm& w = Open();
  MlsProcess().settings.edited.Unit = kMlsDbspl;
  Measure(w);
  auto curves = [&w] {
    std::vector<TCurveRecord> c;
    w.Button("PhTB")->click();
    c.push_back(w.FreqGraph()->MainInput);
    w.Button("GdTB")->click();
    c.push_back(w.FreqGraph()->MainInput);
    w.Button("GdTB")->click();
    c.push_back(w.FreqGraph()->MainInput);
    return c;  // phase, group delay, magnitude
  };
  const std::vector<TCurveRecord> plain = curves();
  SetMicCorrection(MicInput::A, true);
  const std::vector<TCurveRecord> corrected = curves();
  EXPECT_NEAR(CurveAt(corrected[2], 1000.0f) - CurveAt(plain[2], 1000.0f), -1.0f, 1e-3f);
  EXPECT_NEAR(CurveAt(corrected[0], 1000.0f) - CurveAt(plain[0], 1000.0f), -10.0f, 0.05f);
  EXPECT_NEAR(CurveAt(corrected[0], 50.0f) - CurveAt(plain[0], 50.0f), 0.0f, 1e-3f);
  EXPECT_EQ(corrected[1].Points, plain[1].Points);
}

// The file keeps the magnitude as shown before smoothing, microphone correction included,
// so a file means the same whether the window or vorn-cli wrote it: 0.775 V through the
// wire at 17 mV/Pa is 20 log10(0.775 / 0.017) + 94 dBSPL, less the table's 1 dB.
TEST_F(MlsWindowTest, SavedMagnitudeCarriesTheMicrophoneCorrection) {
  const MicTableA table;
  SetMicCorrection(MicInput::A, true);
  TMlsMainForm& w = Open();
  MlsProcess().settings.edited.Unit = kMlsDbspl;
  Measure(w);
  const std::string path = (root / "data/mic.mls").string();
  w.SaveFile(path);
  const TCurveRecord saved = ReadMlsFile(path).curve;
  const double expected = 20.0 * std::log10(0.775 / 0.017) + 94.0 - 1.0;
  for (float f : {100.0f, 1000.0f, 10000.0f}) {
    EXPECT_NEAR(CurveAt(saved, f), expected, 0.1) << f;
    EXPECT_FLOAT_EQ(CurveAt(saved, f), CurveAt(w.FreqGraph()->MainInput, f)) << f;
  }
  // The text export of the frequency response reads the same, every grid point a row.
  const std::string text_path = (root / "data/mic.txt").string();
  w.ExportText({text_path, 0, 3});
  std::ifstream text(text_path);
  std::string line;
  std::getline(text, line);  // header
  for (int i = 0; std::getline(text, line) && i < kCurvePoints; ++i) {
    if (i % 512 != 100) continue;
    EXPECT_NEAR(std::stod(line.substr(16, 16)), saved.Points[i], 0.006) << line;
  }
}

// Go stamps the process-wide dBRel reference into the settings: the curve and the status
// bar read against it.
TEST_F(MlsWindowTest, GoStampsTheRelativeReference) {
  struct Restore {
    ~Restore() { SetRelativeReferenceDb(0.0f); }
  } restore;
  SetRelativeReferenceDb(static_cast<float>(20.0 * std::log10(2.0)));  // 2 V
  TMlsMainForm& w = Open();
  MlsProcess().settings.edited.Unit = kMlsDbrel;
  Measure(w);
  EXPECT_FLOAT_EQ(MlsProcess().settings.running.RelRef, 20.0f * std::log10(2.0f));
  EXPECT_FLOAT_EQ(MlsProcess().settings.edited.RelRef, 20.0f * std::log10(2.0f));
  // 0.775 V through the wire against 2 V.
  EXPECT_NEAR(CurveAt(w.FreqGraph()->MainInput, 1000.0f), 20.0 * std::log10(0.775 / 2.0), 0.1);
  EXPECT_TRUE(w.StatusSettingsText().startsWith("CH A   dBRel 2.0000V  Unsmoothed"))
      << w.StatusSettingsText().toStdString();
}

// Data measured in the virtual lab say so in their notes and in the status bar, through
// saving and opening, and whatever notes the user gives them; data measured without the
// lab carry no mark and their files keep the user's notes as they are.
TEST_F(MlsWindowTest, SimulatedDataSaySoInTheirNotesAndStatus) {
  TMlsMainForm& w = Open();
  auto origin = [&w] { return test::OriginPanelText(w); };
  EXPECT_EQ(origin(), "");
  const std::string mark = std::string(kLabMarkPrefix) + "wire";
  Measure(w);
  EXPECT_EQ(MlsProcess().name_notes.Notes, mark);
  EXPECT_EQ(origin(), "VIRTUAL LAB: simulated");
  EXPECT_TRUE(w.findChild<QLabel*>("StatusOrigin")->toolTip().endsWith("Device under test: wire"));
  w.SetComment("left speaker");
  EXPECT_EQ(MlsProcess().name_notes.Notes, mark + "\r\nleft speaker");
  const std::string lab_file = (root / "data/lab.mls").string();
  w.SaveFile(lab_file);
  EXPECT_EQ(ReadMlsFile(lab_file).name_notes.Notes, mark + "\r\nleft speaker");

  // Without the lab: the mark goes, the user's notes stay exactly as written.
  session.reset();
  session = std::make_unique<HardwareSession>(HardwareOptions{.backend = "none"});
  w.SetComment("bench 2");
  Measure(w);
  EXPECT_EQ(MlsProcess().name_notes.Notes, "bench 2");
  EXPECT_EQ(origin(), "");
  const std::string real_file = (root / "data/real.mls").string();
  w.SaveFile(real_file);
  const std::vector<std::uint8_t> bytes = ReadFileBytes(real_file);
  ASSERT_GT(bytes.size(), 772u);
  EXPECT_EQ(bytes[516], 7);
  EXPECT_EQ(std::string(bytes.begin() + 517, bytes.begin() + 524), "bench 2");
  EXPECT_TRUE(std::all_of(bytes.begin() + 524, bytes.begin() + 772, [](auto b) { return b == 0; }));

  // Opening the lab's file shows that it is simulated again.
  w.OpenFile(lab_file);
  EXPECT_EQ(origin(), "VIRTUAL LAB: simulated");
  w.OpenFile(real_file);
  EXPECT_EQ(origin(), "");
}

// Autosave in a loop: each finished measurement is stored under the next number as a file
// and a text export, the loop ends by itself at the total, and an earlier file that had
// one of the names is kept beside it.
TEST_F(MlsWindowTest, AutosaveLoopWritesTheSeriesAndStopsAtTheTotal) {
  namespace fs = std::filesystem;
  const fs::path folder = root / "data/series";
  const test::ScopedAutoSaveSeries series(folder, "spk", 1.0f, 1.0f, 5);
  { std::ofstream(folder / "spk 300.mls") << "an earlier measurement"; }
  AutoSaveDefinition().MlsExportPoints = 1;
  TMlsMainForm& w = Open();
  TMlsProcess& p = MlsProcess();
  p.settings.edited.Size = 4096;
  p.settings.edited.WindowStop = 4095;
  w.Button("ASaveTB")->setChecked(true);
  w.Button("LoopTB")->setChecked(true);
  Measure(w);  // the loop ends by itself

  EXPECT_FALSE(w.Button("LoopTB")->isChecked());
  EXPECT_FALSE(w.Button("ASaveTB")->isChecked());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"spk 100.mls", "spk 100.txt", "spk 200.mls", "spk 200.txt",
                                      "spk 300.mls", "spk 300.mls.~1~", "spk 300.txt",
                                      "spk 400.mls", "spk 400.txt", "spk 500.mls", "spk 500.txt"}));
  for (int n : {100, 200, 300, 400, 500}) {
    const std::string base = (folder / ("spk " + std::to_string(n))).string();
    const MlsDocument doc = ReadMlsFile(base + ".mls");
    EXPECT_EQ(doc.settings.Size, 4096);
    EXPECT_EQ(doc.name_notes.Name, "spk " + std::to_string(n) + ".mls");
    std::ifstream text(base + ".txt");
    int lines = 0;
    for (std::string line; std::getline(text, line);) ++lines;
    EXPECT_EQ(lines, 1 + 512) << base;
  }
  // The last file holds the data shown.
  EXPECT_EQ(ReadMlsFile((folder / "spk 500.mls").string()).arrays.impulse_re,
            p.engine.arrays.impulse_re);
  EXPECT_EQ(w.StatusFileText(), "Filename: spk 500.mls");
  std::ifstream kept(folder / "spk 300.mls.~1~");
  std::string kept_text;
  std::getline(kept, kept_text);
  EXPECT_EQ(kept_text, "an earlier measurement");
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().caption, "INFO");
  EXPECT_NE(dialogs.Messages().back().text.find("spk 300.mls.~1~"), std::string::npos);

  // Switched on again, a new series starts at the first number.
  fs::remove(folder / "spk 100.mls");
  w.Button("ASaveTB")->setChecked(true);
  Measure(w);
  EXPECT_TRUE(fs::exists(folder / "spk 100.mls"));
  EXPECT_TRUE(fs::exists(folder / "spk 100.txt.~1~"));
  EXPECT_TRUE(w.Button("ASaveTB")->isChecked());
}

TEST(MlsSetDlg, RateSizeAveragesAndCancel) {
  App();
  MlsSettingsCopies s{DefaultMlsSettings(), DefaultMlsSettings()};
  {
    TMlsSetDlg dlg(s);
    dlg.FsCBChange(1);
    EXPECT_EQ(s.edited.Rate, 24000);
    EXPECT_FLOAT_EQ(s.edited.StartFreq, 10.0f);
    EXPECT_NEAR(s.edited.StopFreq, 11169.6f, 0.01f);
    dlg.SizeCBChange(0);
    dlg.findChild<QLineEdit*>("Edit1")->setText("abc");
    dlg.OkClick();
  }
  EXPECT_EQ(s.edited.Averages, 1);  // not an integer: the previous count stays
  EXPECT_EQ(s.edited.Size, 4096);
  EXPECT_EQ(s.edited.WindowStart, 0);
  EXPECT_EQ(s.edited.WindowStop, 4095);

  const MlsSettingsCopies before = s;
  {
    TMlsSetDlg dlg(s);
    dlg.WindowCBChange(2);
    EXPECT_EQ(s.running.Window, 2);  // the window type takes effect at once
    dlg.CancelClick();
  }
  EXPECT_EQ(s.edited, before.edited);
  EXPECT_EQ(s.running, before.running);
}

}  // namespace
}  // namespace vorn
