// A user at the MLS window: a dB shift and a time shift applied through the tools, undone
// with "Execute Process", a process file saved and loaded, and the process re-applied to
// new measurements.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <complex>
#include <functional>

#include "files/record_io.h"
#include "graph/audio_graph.h"
#include "hardware/board.h"
#include "mls/mls_file.h"
#include "mls/ui/mls_main_form.h"
#include "processing/mls_process_host.h"
#include "processing/saved_unprocessed.h"
#include "processing/ui/math_dlg.h"
#include "processing/ui/math_dlg_driver.h"
#include "qt_test_support.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> DataBytes() {
  const TMlsArrays& a = MlsProcess().engine.arrays;
  RecordWriter w;
  for (const auto* v : {&a.impulse_re, &a.impulse_im, &a.spectrum_re, &a.spectrum_im})
    w.F32Array(*v);
  return w.Take();
}

std::complex<double> Bin(int k) {
  const TMlsArrays& a = MlsProcess().engine.arrays;
  return {a.spectrum_re[k], a.spectrum_im[k]};
}

class MlsProcessingWindow : public test::TechniqueWindowTest<TMlsMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    TMlsProcess& p = MlsProcess();
    p.engine = TMlsEngine{};
    p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    p.settings.edited.Size = p.settings.running.Size = 4096;
    p.settings.edited.WindowStop = p.settings.running.WindowStop = 4095;
    p.name_notes = {};
    p.was_open_with_data = false;
    MlsProcessing().Reset();
    Board().InputRange = 0;
    Board().OutputLevel = 0.0f;
    session = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "delay:ms=1", .noise = 0});
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    MlsProcessing().Reset();
  }
  void Measure(TMlsMainForm& w) {
    w.GoButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
  }
  // Presses "Processing Tools" and lets `use` work the dialog while it is open.
  bool Tools(TMlsMainForm& w, const std::function<void(TMathDlg&)>& use) {
    return test::WithMathDlg([&] { QTest::mouseClick(w.Button("MathTB"), Qt::LeftButton); }, use);
  }
};

TEST_F(MlsProcessingWindow, ShiftsUndoneAndAProcessFileSavedAndLoaded) {
  TMlsMainForm& w = OpenWindow({900, 600});
  Measure(w);
  const auto measured = DataBytes();
  const std::complex<double> b100 = Bin(100);

  // A dB shift of 6.0206 dB doubles the response.
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) {
    EXPECT_EQ(d.objectName(), "TMlsMathDlg");
    QTest::mouseClick(d.Button("dBShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "6.0206");
    d.OkClick();
  }));
  EXPECT_TRUE(w.Button("PProcTB")->isChecked());
  EXPECT_NEAR(std::abs(Bin(100)), 2 * std::abs(b100), 1e-5 * std::abs(b100));
  EXPECT_EQ(MlsProcessing().history.Count, 1);
  EXPECT_EQ(MlsProcess().settings.running.ProcessCount, 1);

  // A time shift of +1 ms on top takes the delay line's phase away; it is saved as a
  // process file from the dialog before OK.
  dialogs.QueueFileName((root / "shift.mpr").string());
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) {
    QTest::mouseClick(d.Button("TimeShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "1");
    QTest::mouseClick(d.Button("SaveTB"), Qt::LeftButton);
    d.OkClick();
  }));
  EXPECT_EQ(MlsProcessing().history.Count, 2);
  EXPECT_NEAR(std::arg(Bin(100)), 0.0, 0.01);
  EXPECT_NEAR(std::abs(Bin(100)), 2 * std::abs(b100), 1e-4 * std::abs(b100));
  ASSERT_TRUE(std::filesystem::exists(root / "shift.mpro"));
  EXPECT_EQ(ReadFileBytes(root / "shift.mpro").size(), 272u);

  // Undo: "Execute Process" released gives back the measurement byte for byte.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_FALSE(w.Button("PProcTB")->isChecked());
  EXPECT_EQ(DataBytes(), measured);

  // Cancel leaves no process; then the saved file is loaded and applied alone.
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) { d.CancelClick(); }));
  EXPECT_EQ(MlsProcessing().current.Code, kProcNone);
  EXPECT_EQ(DataBytes(), measured);
  dialogs.QueueFileName((root / "shift.mpro").string());
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) {
    QTest::mouseClick(d.Button("OpenTB"), Qt::LeftButton);
    EXPECT_TRUE(d.Button("TimeShiftTB")->isChecked());
    EXPECT_EQ(d.Edit("ValueEdit1")->text(), "1");
    d.OkClick();
  }));
  // Tools opened from the unprocessed data: the history starts again.
  EXPECT_EQ(MlsProcessing().history.Count, 1);
  EXPECT_NEAR(std::arg(Bin(100)), 0.0, 0.01);
  EXPECT_NEAR(std::abs(Bin(100)), std::abs(b100), 1e-4 * std::abs(b100));
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MlsProcessingWindow, ExecuteProcessFollowsEveryNewMeasurement) {
  TMlsMainForm& w = OpenWindow({900, 600});
  Measure(w);
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) {
    QTest::mouseClick(d.Button("dBShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "20");
    d.OkClick();
  }));
  ASSERT_TRUE(w.Button("PProcTB")->isChecked());
  // The next measurement comes processed ...
  Measure(w);
  const auto processed = DataBytes();
  const std::complex<double> p = Bin(50);
  // ... and switching off shows it as measured: a tenth of what was shown.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_NEAR(std::abs(Bin(50)) * 10, std::abs(p), 1e-4 * std::abs(p));
  const auto unprocessed = DataBytes();
  EXPECT_NE(unprocessed, processed);
  // On again: the same process on the same data gives the same bytes.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_TRUE(w.Button("PProcTB")->isChecked());
  EXPECT_EQ(DataBytes(), processed);
  // Measuring with processing off leaves the measurement alone.
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  Measure(w);
  EXPECT_NEAR(std::abs(Bin(50)), std::abs(p) / 10, 1e-3 * std::abs(p));
}

TEST_F(MlsProcessingWindow, RelativeResultLabelsTheAxisDecibels) {
  TMlsMainForm& w = OpenWindow({900, 600});
  Measure(w);
  w.SaveFile((root / "data" / "self.mls").string());
  ASSERT_TRUE(Tools(w, [&](TMathDlg& d) {
    QTest::mouseClick(d.Button("DivTB"), Qt::LeftButton);
    d.PageChange(1);
    d.Edit("FileEdit2")->setText("self.mls");  // found in the data folder
    d.OkClick();
  }));
  EXPECT_EQ(w.FreqGraph()->LeftLabel, "dB");
  EXPECT_NEAR(std::abs(Bin(300)), 1.0, 1e-5);
  QTest::mouseClick(w.Button("PProcTB"), Qt::LeftButton);
  EXPECT_EQ(w.FreqGraph()->LeftLabel, "dBV");
}

}  // namespace
}  // namespace vorn
