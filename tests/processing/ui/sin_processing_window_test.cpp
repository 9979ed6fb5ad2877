// A user at the sinusoidal window: a dB shift and a time shift applied through the tools to
// a sweep of a delay line, taken off with "Execute Process" (the exact records back, from
// "TEMP/sinsaveproc.dat"), and the process following new sweeps and opened files.
#include <gtest/gtest.h>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <numbers>

#include "files/record_io.h"
#include "graph/audio_graph.h"
#include "hardware/board.h"
#include "processing/saved_unprocessed.h"
#include "processing/sin_process_host.h"
#include "processing/ui/math_dlg_driver.h"
#include "qt_test_support.h"
#include "sine/sine_file.h"
#include "sine/ui/sin_main_form.h"

namespace vorn {
namespace {

double Magnitude(const TSinPoint& p) {
  return std::hypot(p.Re, p.Im);
}
double Degrees(const TSinPoint& p) {
  return std::atan2(p.Im, p.Re) * 180.0 / std::numbers::pi;
}
// How far the phase of step i of `t` lies from that of `from` turned by 360 f x ms / 1000,
// in degrees (-180 ... 180).
double PhaseError(const TSinTable& t, const TSinTable& from, int i, double ms) {
  return std::remainder(Degrees(t[i]) - Degrees(from[i]) - 360.0 * from[i].Freq * ms / 1000.0,
                        360.0);
}

class SinProcessingWindow : public test::TechniqueWindowTest<TSinMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    found_ = SinProcess();
    SinProcess() = TSinEngine{};
    // A short third-octave sweep, uncalibrated on an ideal board.
    TSinSettings& s = SinProcess().edited;
    s.FreqMin = 100;
    s.FreqMax = 10000;
    s.Resolution = 0;
    SinProcess().use_calibration = false;
    SinProcessing().Reset();
    SinProcessing().current = {};
    SinProcessing().place = {};
    Board().InputRange = 0;
    Board().OutputLevel = 0.0f;
    session = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "delay:ms=1", .noise = 0, .ideal_board = true});
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    SinProcessing().Reset();
    SinProcess() = found_;
  }
  void Sweep(TSinMainForm& w) {
    w.GoTBClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
    ASSERT_TRUE(w.HoldsMeasurement());
  }
  bool Tools(TSinMainForm& w, const std::function<void(TMathDlg&)>& use) {
    return test::WithMathDlg([&] { QTest::mouseClick(w.Button("MathTB"), Qt::LeftButton); }, use);
  }
  static void Shift(TMathDlg& d, const char* button, const char* value) {
    QTest::mouseClick(d.Button(button), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), value);
    d.OkClick();
  }
  static int Count() { return SinTableCount(SinProcess().results.Fundamental); }
  TSinEngine found_;
};

TEST_F(SinProcessingWindow, ShiftsThenOffGivesBackTheExactRecords) {
  TSinMainForm& w = OpenWindow({900, 500});
  EXPECT_TRUE(w.Button("PProcTB")->isEnabled());
  EXPECT_TRUE(w.Button("MathTB")->isEnabled());
  Sweep(w);
  const TSinSettings measured_settings = SinProcess().running;
  const TSinTable measured = SinProcess().results.Fundamental;
  const TSinResults measured_all = SinProcess().results;
  ASSERT_GT(Count(), 15);

  ASSERT_TRUE(Tools(w, [](TMathDlg& d) {
    EXPECT_EQ(d.objectName(), "TSinMathDlg");
    EXPECT_EQ(d.windowTitle(), "Sinusoidal Processing Tools");
    EXPECT_EQ(d.Button("FilterTB"), nullptr);
    Shift(d, "dBShiftTB", "6.0206");
  }));
  EXPECT_TRUE(w.Button("PProcTB")->isChecked());
  EXPECT_EQ(SinProcessing().history.Count, 1);
  EXPECT_EQ(SinProcess().running.Processed, 1);
  // The unprocessed copy: the settings record as measured and the fundamental table.
  {
    RecordWriter r;
    WriteSinSettings(r, measured_settings);
    WriteSinTable(r, measured);
    EXPECT_EQ(ReadFileBytes(SinSavedUnprocessedPath()), r.Take());
  }
  ASSERT_TRUE(Tools(w, [](TMathDlg& d) { Shift(d, "TimeShiftTB", "1"); }));
  EXPECT_EQ(SinProcessing().history.Count, 2);
  const TSinTable& t = SinProcess().results.Fundamental;
  ASSERT_EQ(Count(), SinTableCount(measured));
  for (int i = 0; i < Count(); ++i) {
    SCOPED_TRACE(t[i].Freq);
    EXPECT_EQ(t[i].Freq, measured[i].Freq);
    EXPECT_NEAR(Magnitude(t[i]), 2 * Magnitude(measured[i]), 1e-4 * Magnitude(measured[i]));
    EXPECT_NEAR(PhaseError(t, measured, i, 1.0), 0.0, 0.01);
  }
  // Harmonics are not processed.
  EXPECT_EQ(SinProcess().results.Harmonics, measured_all.Harmonics);

  // Off: the records as measured, byte for byte; on again: the last process once more.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_FALSE(w.Button("PProcTB")->isChecked());
  EXPECT_EQ(SinProcess().running, measured_settings);
  EXPECT_EQ(SinProcess().results.Fundamental, measured);
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_TRUE(w.Button("PProcTB")->isChecked());
  EXPECT_NEAR(PhaseError(SinProcess().results.Fundamental, measured, 5, 1.0), 0.0, 0.01);
  EXPECT_NEAR(Magnitude(SinProcess().results.Fundamental[5]), Magnitude(measured[5]),
              1e-4 * Magnitude(measured[5]));

  // Cancel leaves no process to apply.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  ASSERT_TRUE(Tools(w, [](TMathDlg& d) { d.CancelClick(); }));
  EXPECT_EQ(SinProcessing().current.Code, kProcNone);
  EXPECT_EQ(SinProcess().results.Fundamental, measured);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(SinProcessingWindow, ProcessFollowsNewSweepsAndOpenedFiles) {
  TSinMainForm& w = OpenWindow({900, 500});
  Sweep(w);
  const TSinTable measured = SinProcess().results.Fundamental;
  w.SaveFile((root / "data" / "m.sin").string());
  ASSERT_TRUE(Tools(w, [](TMathDlg& d) { Shift(d, "dBShiftTB", "20"); }));
  ASSERT_TRUE(w.Button("PProcTB")->isChecked());
  // The next sweep comes processed (a tenfold reading of the same device).
  Sweep(w);
  EXPECT_EQ(SinProcess().running.Processed, 1);
  EXPECT_NEAR(Magnitude(SinProcess().results.Fundamental[3]), 10 * Magnitude(measured[3]),
              1e-3 * Magnitude(measured[3]));
  // So does a file that was saved unprocessed; one saved processed is not processed again.
  w.OpenFile((root / "data" / "m.sin").string());
  EXPECT_NEAR(Magnitude(SinProcess().results.Fundamental[3]), 10 * Magnitude(measured[3]),
              1e-3 * Magnitude(measured[3]));
  w.SaveFile((root / "data" / "p.sin").string());
  w.OpenFile((root / "data" / "p.sin").string());
  EXPECT_NEAR(Magnitude(SinProcess().results.Fundamental[3]), 10 * Magnitude(measured[3]),
              1e-3 * Magnitude(measured[3]));
  // Divided by a file of itself: 0 dB, and the axis says "dB" until the process is off.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  w.OpenFile((root / "data" / "m.sin").string());
  ASSERT_TRUE(Tools(w, [](TMathDlg& d) {
    QTest::mouseClick(d.Button("DivTB"), Qt::LeftButton);
    d.PageChange(1);
    d.Edit("FileEdit2")->setText("m.sin");  // found in the data folder
    d.OkClick();
  }));
  EXPECT_EQ(w.Graph()->LeftLabel, "dB");
  EXPECT_NEAR(Magnitude(SinProcess().results.Fundamental[3]), 1.0, 1e-6);
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_EQ(w.Graph()->LeftLabel, "dBV");
  EXPECT_EQ(SinProcess().results.Fundamental, measured);
  EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace vorn
