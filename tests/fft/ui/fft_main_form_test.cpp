#include "fft/ui/fft_main_form.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "fft/ui/fft_set_dlg.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "generic_lab_support.h"
#include "graph/audio_graph.h"
#include "graph/overlay_box.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/backends/lab_faults.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generator.h"
#include "interchange/frd.h"
#include "interchange/frd_curve.h"
#include "lab_fault_reasons.h"
#include "qt_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::App;
using test::RecordingFrame;

// The generator's 1031.25 Hz sine (bin 88 of 4096 at 48 kHz) at 0 dBu reads -2.214 dBV.
constexpr double kToneDbv = -2.214;

float Peak(const TCurveRecord& c) {
  return *std::max_element(c.Points.begin(), c.Points.end());
}

void SetLevel(float dbu) {
  Board().OutputLevel = dbu;
  SetOutputLevel(dbu);
}

class FftWindowTest : public test::TechniqueWindowTest<TFFTMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    // An ideal board: the window's levels against exact ones.
    session = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "wire", .noise = 0, .ideal_board = true});
    Board().InputRange = 0;
    SetInputRange(0);
    SetLevel(0.0f);
    PlaySine(1031.25f, 0.0f, 0.0f);
    FftAnalyser& a = FftProcess();
    a.Stop();
    a.Edited() = FftAnalyser::Defaults();
    a.SetRunning(FftAnalyser::Defaults());
    a.hold_max = true;
    a.continue_on = false;
    a.file_name.clear();
    FftNotes().clear();
  }
  void TearDown() override {
    window.reset();
    StopGenerator();
    TechniqueWindowTest::TearDown();
  }
  TFFTMainForm& Open() { return OpenWindow({1000, 640}); }
  // Lets the event loop run the analyser's passes while simulated time goes by, until
  // `done` or a generous bound.
  template <typename Done>
  bool RunUntil(Done done) {
    const FftAnalyser& a = FftProcess();
    const double step_ms = 250.0 * a.Running().Size / a.Running().Rate;
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      ActiveBackend().clock->SleepMs(step_ms);
      QApplication::processEvents();
    }
    return done();
  }
  // Chooses Lin or Exp averaging in the settings dialog and confirms it.
  static void ChooseAveraging(bool lin) {
    TFFTSetDlg dlg(FftProcess(), false);
    dlg.findChild<QRadioButton*>(lin ? "AvgLin" : "AvgExp")->click();
    dlg.OkClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
  }
  void TypeAverages(TFFTMainForm& w, const QString& text) {
    QLineEdit* edit = w.Combo("AvgCB")->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
};

TEST_F(FftWindowTest, GoRunsLinearAveragingToItsTargetAndShowsIt) {
  TFFTMainForm& w = Open();
  EXPECT_EQ(w.windowTitle(), "FFT");
  EXPECT_FALSE(w.Button("StopButton")->isEnabled());
  ChooseAveraging(true);
  TypeAverages(w, "4");
  EXPECT_EQ(FftProcess().Edited().TargetAverages, 4);
  QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
  EXPECT_TRUE(w.IsMeasuring());
  EXPECT_FALSE(w.Button("GoButton")->isEnabled());
  EXPECT_TRUE(w.Button("StopButton")->isEnabled());
  EXPECT_EQ(w.StatusFileText(), "Filename: ");
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_EQ(w.AveragesText(), "4");
  EXPECT_TRUE(w.Button("GoButton")->isEnabled());
  EXPECT_FALSE(w.Button("StopButton")->isEnabled());
  EXPECT_EQ(w.StatusInfoText(), "CH A   dBV   48kHz   4096   Rectangular   ");
  EXPECT_NEAR(Peak(w.Graph1()->MainInput), kToneDbv, 0.05);
  EXPECT_NEAR(10.0 * std::log10(FftProcess().Averaged(0)[88]), kToneDbv, 0.05);
  EXPECT_FALSE(w.SecondGraphVisible());
  // The box poll paused for the measurement and came back after it.
  const auto paused =
      std::find(frame.sent.begin(), frame.sent.end(), std::make_pair(int(WM_TIMER_ENABLE), 0));
  ASSERT_NE(paused, frame.sent.end());
  EXPECT_NE(std::find(paused, frame.sent.end(), std::make_pair(int(WM_TIMER_ENABLE), 1)),
            frame.sent.end());

  // A number that is not one is refused with the warning and the target stays.
  TypeAverages(w, "x7");
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Number Of Averages");
  EXPECT_EQ(FftProcess().Edited().TargetAverages, 4);
  EXPECT_EQ(w.Combo("AvgCB")->currentText(), "4");
}

// A device that fails while the analyser runs ends the run with the reason in an ERROR box
// instead of leaving it waiting for data that never come; the window is ready again, what
// it had averaged stays shown, and once the device is back Go measures again.
TEST_F(FftWindowTest, AFailingDeviceEndsTheRunWithItsReasonAndGoWorksAgain) {
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  TypeAverages(w, "4");
  for (const char* fault : {"stall", "short", "overrun", "unplug"}) {
    SCOPED_TRACE(fault);
    dialogs.Clear();
    SetLabFault((std::string(fault) + ":after=10000").c_str());
    QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
    const std::string reason = test::AudioFaultReason(fault);
    EXPECT_EQ(dialogs.Messages()[0].text.rfind(reason, 0), 0u) << dialogs.Messages()[0].text;
    EXPECT_TRUE(w.Button("GoButton")->isEnabled());
    EXPECT_FALSE(w.Button("StopButton")->isEnabled());
    EXPECT_EQ(FftProcess().Failure(), dialogs.Messages()[0].text);
    // The blocks taken before the device stopped (10000 frames: two of 4096) are shown.
    EXPECT_NEAR(Peak(w.Graph1()->MainInput), kToneDbv, 0.05);
    // Losing samples dropped the block around each of the three overruns it took to give up.
    EXPECT_EQ(w.StatusDroppedText(), fault == std::string("overrun") ? "Dropped blocks: 3" : "");

    SetLabFault("");
    dialogs.Clear();
    QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(w.AveragesText(), "4");
    EXPECT_TRUE(FftProcess().Failure().empty());
    EXPECT_NEAR(10.0 * std::log10(FftProcess().Averaged(0)[88]), kToneDbv, 0.05);
    EXPECT_EQ(w.StatusDroppedText(), "");
  }
}

// An interface that overruns now and then: the analyser drops the block around each
// overrun, and the status bar says how many blocks were dropped while the run goes on and
// after it, until the next run starts.
TEST_F(FftWindowTest, DroppedBlocksShowInTheStatusBarWhileMeasuringAndAfter) {
  window.reset();
  session = std::make_unique<HardwareSession>(test::InterfaceLab("wire", "generic:xruns=12000"));
  Board().InputRange = 0;
  SetInputRange(0);
  PlaySine(1031.25f, 0.0f, 0.0f);
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  TypeAverages(w, "24");
  EXPECT_EQ(w.StatusDroppedText(), "");
  QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return FftProcess().DroppedBlocks() > 0 || !w.IsMeasuring(); }));
  ASSERT_TRUE(w.IsMeasuring());
  EXPECT_EQ(w.StatusDroppedText(), "Dropped blocks: 1");
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(w.AveragesText(), "24");
  const std::uint64_t xruns = CurrentGenericLab()->Xruns();
  ASSERT_GE(xruns, 2u);
  EXPECT_EQ(w.StatusDroppedText(), QString("Dropped blocks: %1").arg(xruns));

  // The next run starts with nothing dropped.
  QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
  EXPECT_EQ(w.StatusDroppedText(), "");
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
}

// With automatic ranging on, a signal that rises during the run makes the analyser switch
// the box; a box that answers garbage, nothing or late then ends the run with the reason,
// the blocks averaged before stay as they were and the window is ready. Once the box answers
// again (the main window's watch finds it) Go ranges and measures.
TEST_F(FftWindowTest, ABoxThatFailsWhileRangingEndsTheRunAndGoWorksAgain) {
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  frame.autorange = true;
  // -30 dBu: the first block ranges down while the box still answers.
  auto go_quiet = [&](const char* averages) {
    TypeAverages(w, averages);
    SetLevel(-30.0f);
    Board().InputRange = 0;
    SetInputRange(0);
    QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
  };
  for (const char* fault : {"box-garbage", "box-silent", "box-late"}) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(BoxPresent());
    dialogs.Clear();
    SetLabFault((std::string(fault) + ":after=10000").c_str());
    go_quiet("64");
    ASSERT_TRUE(RunUntil(
        [&] { return ContinuousPosition() > 12000 && FftProcess().Running().AverageCount >= 2; }));
    ASSERT_TRUE(w.IsMeasuring());
    const int range = Board().InputRange;
    EXPECT_LT(range, 0);
    // The output louder by the board's mixer alone (the box keeps its pad): the next
    // block is over the range and the box must switch it.
    SetPlaybackAttenuation(0);
    ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
    EXPECT_EQ(dialogs.Messages()[0].text, kBoxLostText);
    EXPECT_EQ(FftProcess().Failure(), kBoxLostText);
    EXPECT_TRUE(w.Button("GoButton")->isEnabled());
    EXPECT_FALSE(w.Button("StopButton")->isEnabled());
    // Only the quiet blocks went into the average: no clipped block joined it.
    EXPECT_NEAR(10.0 * std::log10(FftProcess().Averaged(0)[88]), kToneDbv - 30.0, 0.05);
    EXPECT_NEAR(Peak(w.Graph1()->MainInput), kToneDbv - 30.0, 0.05);

    SetLabFault("");
    ASSERT_TRUE(BoxHandshake());
    dialogs.Clear();
    go_quiet("4");
    ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(FftProcess().Failure().empty());
    EXPECT_EQ(Board().InputRange, range);
    EXPECT_NEAR(10.0 * std::log10(FftProcess().Averaged(0)[88]), kToneDbv - 30.0, 0.05);
  }
}

// The generator started together with Go: the analyser's first block begins only once the
// generator's signal has reached the input, so one Lin average of the 0 dBu tone through
// the wire reads -2.214 dBV on its bin (N x 11/512) and leaves only the converters' floor
// elsewhere, at every FFT size. A block holding the output's latency would spread the tone
// over the whole spectrum and stay in the average.
TEST_F(FftWindowTest, GeneratorStartedWithGoReadsTheToneAloneInOneBlockAtEverySize) {
  TFFTMainForm& w = Open();
  for (int item = 1; item <= 8; ++item) {  // "512" ... "65536"
    {
      TFFTSetDlg dlg(FftProcess(), false);
      dlg.findChild<QComboBox*>("SizeCB")->setCurrentIndex(item);
      dlg.findChild<QRadioButton*>("AvgLin")->click();
      dlg.OkClick();
      ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const std::uint32_t n = 256u << item;
    ASSERT_EQ(FftProcess().Edited().Size, n);
    SCOPED_TRACE(n);
    StopGenerator();
    PlaySine(1031.25f, 0.0f, 0.0f);
    QTest::mouseClick(w.Button("GoButton"), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
    EXPECT_EQ(w.AveragesText(), "1");
    const auto s = FftProcess().Averaged(0);
    ASSERT_EQ(s.size(), n);
    const std::size_t tone = n * 11 / 512;
    EXPECT_NEAR(10.0 * std::log10(s[tone]), kToneDbv, 0.01);
    double rest = 0.0;
    for (std::size_t k = 1; k <= n / 2; ++k)
      if (k != tone) rest += s[k];
    EXPECT_LT(10.0 * std::log10(rest / (n / 2 - 1) + 1e-30), -110.0);
  }
}

TEST_F(FftWindowTest, ContinueFromTheSubmenuExtendsTheLinearMean) {
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  TypeAverages(w, "2");
  const auto command = [&](const std::string& text) {
    for (AnalysisCommand& c : w.AnalysisCommands()) {
      if (c.text == text) return c;
    }
    return AnalysisCommand{};
  };
  command("&Go").run();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_EQ(w.AveragesText(), "2");
  EXPECT_FALSE(command("Continue").checked);
  command("Continue").run();
  EXPECT_TRUE(w.ContinueAction()->isChecked());
  EXPECT_TRUE(command("Continue").checked);
  command("&Go").run();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_EQ(w.AveragesText(), "4");  // stops again at the next multiple of the target
  EXPECT_NEAR(10.0 * std::log10(FftProcess().Averaged(0)[88]), kToneDbv, 0.05);
}

TEST_F(FftWindowTest, OverloadTurnsTheFilePanelRedUntilTheInputIsClean) {
  TFFTMainForm& w = Open();
  SetLevel(6.0f);  // 1.55 V rms: beyond full scale on range 0
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return w.StatusFileRed(); }));
  EXPECT_TRUE(w.StatusInfoText().endsWith("OVERLOADED"));
  SetLevel(0.0f);
  ASSERT_TRUE(RunUntil([&] { return !w.StatusFileRed(); }));
  EXPECT_FALSE(w.StatusInfoText().contains("OVERLOADED"));  // one average: the mark goes
  w.StopButtonClick();
  EXPECT_FALSE(w.IsMeasuring());
}

TEST_F(FftWindowTest, SettingsDialogCancelRestoresAndOkAppliesTheRules) {
  TFFTMainForm& w = Open();
  FftAnalyser& a = FftProcess();
  const TFFTSettings before = a.Edited();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TFFTSetDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    dlg->findChild<QComboBox*>("SizeCB")->setCurrentIndex(8);
    dlg->findChild<QComboBox*>("AxisCB")->setCurrentIndex(3);
    dlg->findChild<QRadioButton*>("HoldMin")->click();
    EXPECT_EQ(a.Edited().Size, 65536u);  // the dialog edits the settings directly
    EXPECT_FALSE(a.hold_max);
    dlg->findChild<QPushButton*>("CancelButton")->click();
  });
  w.Button("SettButton")->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(a.Edited(), before);
  EXPECT_TRUE(a.hold_max);
  EXPECT_EQ(w.Button("MaxButton")->toolTip(), "Max Hold");

  // OK with a bad delay stays open; a good one is stored in samples and the linear axis
  // takes its frequency range.
  TFFTSetDlg dlg(a, false);
  dlg.findChild<QComboBox*>("AxisCB")->setCurrentIndex(3);
  dlg.findChild<QRadioButton*>("HoldMin")->click();
  dlg.findChild<QLineEdit*>("DelayEdit")->setText("ten");
  dlg.OkClick();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Delay");
  dlg.findChild<QLineEdit*>("DelayEdit")->setText("10");
  dlg.findChild<QCheckBox*>("SaveCB")->setChecked(true);
  dlg.OkClick();
  EXPECT_EQ(ReadFileBytes(root / kFftSetupFile).size(), kFftSetupSize);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(a.Edited().TriggerDelay, 480);
  EXPECT_FLOAT_EQ(a.Edited().StartFreq, 0.0f);
  EXPECT_FLOAT_EQ(a.Edited().StopFreq, 20000.0f);
  w.GoButtonClick();
  EXPECT_EQ(w.Button("MaxButton")->toolTip(), "Min Hold");
  EXPECT_EQ(w.Graph1()->XMode, kXLin);
  EXPECT_FLOAT_EQ(w.Graph1()->XMax, 20000.0f);
  w.StopButtonClick();
}

TEST_F(FftWindowTest, SecondGraphOnlyForBothChannelsOrTimeData) {
  TFFTMainForm& w = Open();
  EXPECT_FALSE(w.SecondGraphVisible());
  w.Combo("ChCB")->setCurrentIndex(3);
  w.ChCBChange(3);
  EXPECT_TRUE(w.SecondGraphVisible());
  EXPECT_TRUE(w.Graph2()->isVisible());
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return FftProcess().Running().AverageCount > 1; }));
  w.StopButtonClick();
  // Channel B reads the generator's output: the same tone in the second graph.
  EXPECT_NEAR(Peak(w.Graph2()->MainInput), kToneDbv, 0.05);
  EXPECT_EQ(w.StatusInfoText(), "CH A & B   dBV   48kHz   4096   Rectangular   ");

  // Time data takes channel A back and shows volts over milliseconds.
  w.Button("ScopeButton")->click();
  EXPECT_EQ(w.Combo("ChCB")->currentText(), "A");
  EXPECT_TRUE(w.Graph2()->isVisible());
  EXPECT_EQ(w.Graph2()->LeftLabel, "V");
  EXPECT_EQ(w.Graph2()->XLabel, "ms");
  EXPECT_FLOAT_EQ(w.Graph2()->XMax, 20.0f);
  EXPECT_GT(w.Graph2()->LeftMax, 0.0f);
  EXPECT_FLOAT_EQ(w.Graph2()->LeftMin, -w.Graph2()->LeftMax);
  w.Button("ScopeButton")->click();
  EXPECT_FALSE(w.Graph2()->isVisible());

  std::vector<std::string> texts;
  for (const AnalysisCommand& c : w.AnalysisCommands()) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Go", "Continue", "S&top", "&Internal Trigger",
                                             "Time &Data", "&Hold", "&Settings"}));
}

TEST_F(FftWindowTest, ZoomOnTheLinearAxisRemapsTheCurveAndKeepsTheRanges) {
  TFFTMainForm& w = Open();
  TFFTSetDlg dlg(FftProcess(), false);
  dlg.findChild<QComboBox*>("AxisCB")->setCurrentIndex(3);
  dlg.findChild<QRadioButton*>("AvgLin")->click();
  dlg.OkClick();
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_EQ(w.Graph1()->MainInput.XKind, kXLin);
  w.Graph1()->XMin = 900.0f;
  w.Graph1()->XMax = 1200.0f;
  emit w.Graph1()->GraphMessage(WM_GRAPH_XRANGE, 0);
  const TFFTSettings& e = FftProcess().Edited();
  EXPECT_FLOAT_EQ(e.Graph1XStart, 900.0f);
  EXPECT_FLOAT_EQ(e.Graph1XStop, 1200.0f);
  // Only the zoomed bins are mapped: the tone still shows at its level.
  EXPECT_FLOAT_EQ(w.Graph1()->MainInput.FirstX, 900.0f);
  EXPECT_NEAR(Peak(w.Graph1()->MainInput), kToneDbv, 0.05);

  w.Graph1()->ScaleToolButton(kMoveCurveUp)->click();
  EXPECT_FLOAT_EQ(e.Graph1Top, w.Graph1()->LeftMax);
  EXPECT_NE(e.Graph1Top, 0.0f);
  // The Down key forwarded by the main window moves the focused graph's curve back.
  w.MoveCurve(false);
  EXPECT_FLOAT_EQ(e.Graph1Top, 0.0f);
  EXPECT_FLOAT_EQ(w.Graph1()->LeftMax, 0.0f);

  // The main window's reduced layout disables the controls and hides the status bar.
  w.SetCompactLayout(true);
  EXPECT_FALSE(w.Button("GoButton")->isEnabled());
  EXPECT_FALSE(w.Graph1()->Toolbar()->isEnabled());
  EXPECT_FALSE(w.StatusBar()->isVisible());
  w.SetCompactLayout(false);
  EXPECT_TRUE(w.Button("GoButton")->isEnabled());
  EXPECT_TRUE(w.StatusBar()->isVisible());
  EXPECT_EQ(w.StatusBar()->height(), 28);
}

TEST_F(FftWindowTest, SavedMeasurementOpensWithTheSameCurve) {
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  const TCurveRecord saved = w.Graph1()->MainInput;
  const std::vector<float> spectrum(FftProcess().Shown(0).begin(), FftProcess().Shown(0).end());
  const std::string path = (root / "data/tone.fft").string();
  w.SaveFile(path);
  EXPECT_EQ(w.StatusFileText(), "Filename: tone.fft");
  EXPECT_EQ(ReadFileBytes(path).size(), FftFileSize(4096));
  TextExport text;
  text.path = (root / "data/tone.txt").string();
  text.item = 0;  // "FFT Processed Data": a header and the 2048 curve points
  w.ExportText(text);
  const auto exported = ReadFileBytes(text.path);
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 2049);

  SetLevel(-20.0f);
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  EXPECT_NEAR(Peak(w.Graph1()->MainInput), kToneDbv - 20.0, 0.05);
  EXPECT_EQ(w.StatusFileText(), "Filename: ");

  w.OpenFile(path);
  EXPECT_EQ(w.Graph1()->MainInput.Points, saved.Points);
  EXPECT_TRUE(std::equal(spectrum.begin(), spectrum.end(), FftProcess().Shown(0).begin()));
  EXPECT_EQ(w.StatusFileText(), "Filename: tone.fft");
  EXPECT_TRUE(dialogs.Messages().empty());

  // A file that cannot be written (a plain file stands where its folder should be) is
  // reported, and the window keeps the name it showed.
  WriteFileAtomic(root / "blocker", {});
  w.SaveFile((root / "blocker/tone.fft").string());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  EXPECT_EQ(w.StatusFileText(), "Filename: tone.fft");
}

// Import takes another tool's FRD response as an overlay beside the spectrum, before and
// after a measurement, each time the first free one, ticked, and the spectrum stays the
// main curve; a ZMA impedance has no place on the analyser's scales and is refused.
TEST_F(FftWindowTest, ImportTakesAnFrdResponseBesideTheSpectrum) {
  const std::vector<FrdPoint> points = {{20.0, -20.0, 0.0, true}, {20000.0, -40.0, 0.0, true}};
  const auto frd = root / "data/target.frd";
  WriteFrdFile(frd, points, "target");
  WriteFrdFile(root / "data/speaker.zma", points, "impedance");
  const TCurveRecord curve = CurveFromFrd(ReadFrdFile(frd), false, false);
  TFFTMainForm& w = Open();
  TAudioGraph& g = *w.Graph1();
  w.ImportCurve(frd.string());
  ChooseAveraging(true);
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  const TCurveRecord spectrum = g.MainInput;
  EXPECT_NEAR(Peak(spectrum), kToneDbv, 0.05);
  w.ImportCurve(frd.string());
  for (int k : {1, 2}) {
    EXPECT_EQ(g.Display[k].Points, curve.Points) << k;
    EXPECT_TRUE(g.OverlayBox(k)->isChecked()) << k;
  }
  EXPECT_EQ(g.MainInput.Points, spectrum.Points);
  EXPECT_TRUE(dialogs.Messages().empty());

  w.ImportCurve((root / "data/speaker.zma").string());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages()[0].text.find("A ZMA file holds an impedance"), std::string::npos);
  EXPECT_TRUE(g.Display[3].IsEmpty());
}

// Spectra recorded in the virtual lab say so in their notes and in the status bar; a file
// keeps the mark and shows it again when opened.
TEST_F(FftWindowTest, SimulatedSpectraSaySoInTheirNotesAndStatus) {
  TFFTMainForm& w = Open();
  auto origin = [&w] { return test::OriginPanelText(w); };
  EXPECT_EQ(origin(), "");
  ChooseAveraging(true);
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  const std::string mark = std::string(kLabMarkPrefix) + "wire";
  EXPECT_EQ(FftNotes(), mark);
  EXPECT_EQ(origin(), "VIRTUAL LAB: simulated");
  EXPECT_TRUE(w.findChild<QLabel*>("StatusOrigin")->toolTip().endsWith("Device under test: wire"));
  w.SetComment("tone at 1 kHz");
  EXPECT_EQ(FftNotes(), mark + "\r\ntone at 1 kHz");
  const std::string lab_file = (root / "data/lab.fft").string();
  w.SaveFile(lab_file);
  const std::vector<std::uint8_t> bytes = ReadFileBytes(lab_file);
  const std::string expected = mark + "\r\ntone at 1 kHz";
  ASSERT_GT(bytes.size(), 772u);
  EXPECT_EQ(bytes[516], expected.size());
  EXPECT_EQ(std::string(bytes.begin() + 517, bytes.begin() + 517 + expected.size()), expected);

  // Notes without the mark (as data from the board have them) show nothing; the lab's
  // file, opened again, shows its origin.
  FftNotes() = "bench";
  const std::string plain_file = (root / "data/plain.fft").string();
  w.SaveFile(plain_file);
  w.OpenFile(plain_file);
  EXPECT_EQ(FftNotes(), "bench");
  EXPECT_EQ(origin(), "");
  w.OpenFile(lab_file);
  EXPECT_EQ(origin(), "VIRTUAL LAB: simulated");
}

TEST_F(FftWindowTest, ClosingWritesTheDumpThatTheNextWindowReads) {
  TFFTMainForm& w = Open();
  ChooseAveraging(true);
  w.GoButtonClick();
  ASSERT_TRUE(RunUntil([&] { return !w.IsMeasuring(); }));
  const TCurveRecord shown = w.Graph1()->MainInput;
  EXPECT_TRUE(w.close());
  EXPECT_EQ(ReadFileBytes(root / "TEMP/fftdump.dat").size(), 512u + 256u + 16u * 4096u);

  // Without a window the analyser measures something else at another size.
  FftAnalyser& a = FftProcess();
  a.Edited().Size = 1024;
  SetLevel(-20.0f);
  a.Start();
  ASSERT_TRUE(RunUntil([&] { return !a.IsRunning(); }));
  ASSERT_EQ(a.Running().Size, 1024u);

  TFFTMainForm& again = Open();
  EXPECT_EQ(a.Running().Size, 4096u);
  EXPECT_EQ(again.Graph1()->MainInput.Points, shown.Points);
  EXPECT_NEAR(Peak(again.Graph1()->MainInput), kToneDbv, 0.05);
}

}  // namespace
}  // namespace vorn
