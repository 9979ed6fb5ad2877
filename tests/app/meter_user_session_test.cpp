// A session with the Multi-Meter: the program started in the virtual lab, the meter opened
// from its key, the generator's sine measured while parameters and units change, the
// reference captured and reset, the meter run minimised, the analyser window opened (the
// meter becomes its slave) and closed again, and the meter closed.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "core/levels.h"
#include "fft/fft_analyser.h"
#include "fft/ui/fft_main_form.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "meters/multi_meter.h"
#include "meters/ui/lev_met_form.h"
#include "program_session.h"
#include "test_support.h"

namespace vorn {
namespace {

class MeterUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    MeterProcess() = MultiMeter{};
    StartProgram("wire");
  }
  void TearDown() override {
    ProgramSession::TearDown();
    MeterProcess() = MultiMeter{};
    SetRelativeReferenceDb(0.0f);
  }
  static void Click(QToolButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static void Choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
};

TEST_F(MeterUserSession, MeasureSwitchCaptureMinimiseSlaveAndClose) {
  QTest::keyClick(form.get(), Qt::Key_F4);
  auto* meter = dynamic_cast<TLevMetForm*>(form->TechniqueWindow(Technique::MultiMeter));
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->windowTitle(), "Multi-Meter");

  // The generator's sine (1031.25 Hz at 0 dBu: 0.775 V) from the meter's own generator bar.
  Click(meter->Button("GenButton"));
  ASSERT_TRUE(meter->GeneratorBar()->isVisible());
  Click(meter->Button("SINButton"));
  ASSERT_TRUE(GeneratorPlaying());
  EXPECT_TRUE(meter->Button("SINButton")->isChecked());

  Choose(meter->Combo("ParamCB"), "Voltage");
  Choose(meter->Combo("IntCB"), "Fast");
  Click(meter->Button("StartButton"));
  EXPECT_TRUE(meter->IsMeasuring());
  EXPECT_EQ(meter->StatusInfoText(), "  RUNNING ...");
  EXPECT_FALSE(meter->Button("StartButton")->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("0.775"), 10000);
  EXPECT_EQ(meter->UnitText(), "Vrms");

  // Units and parameters change while it runs.
  Choose(meter->Combo("UnitCB"), "dBu");
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("0.00"), 5000);
  Choose(meter->Combo("ParamCB"), "Frequency");
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("1031"), 5000);
  Choose(meter->Combo("ParamCB"), "--------------------");  // the separator is refused
  EXPECT_EQ(meter->Combo("ParamCB")->currentText(), "Frequency");
  Choose(meter->Combo("ParamCB"), "Voltage");
  Choose(meter->Combo("UnitCB"), "dBRel");
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("-2.21"), 5000);

  // The reference level from the live signal, after the question; then reset.
  meter->Button("CaptureButton")->click();
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().text, "You are about to change Reference Level ! Continue?");
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("0.00"), 5000);
  EXPECT_EQ(meter->CaptureInfoText(), "Reference Level = 0.775V");
  meter->findChild<QAction*>("ResetItem")->trigger();
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("-2.21"), 5000);

  // Run minimised: the small display follows the meter.
  Click(meter->Button("MinButton"));
  ASSERT_NE(meter->DisplayForm(), nullptr);
  EXPECT_TRUE(meter->DisplayForm()->isVisible());
  EXPECT_TRUE(meter->parentWidget()->isMinimized());
  QTRY_COMPARE_WITH_TIMEOUT(meter->DisplayForm()->ReadingText(), QString("-2.21"), 5000);
  EXPECT_EQ(meter->DisplayForm()->windowTitle(), "Voltage");
  meter->Button("MinButton")->click();
  EXPECT_EQ(meter->DisplayForm(), nullptr);
  EXPECT_FALSE(meter->parentWidget()->isMinimized());

  // All parameters at once.
  Click(meter->Button("AllButton"));
  EXPECT_TRUE(meter->AllPanel()->isVisible());

  // The analyser window opens: the meter stops its own capture and follows that window.
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  auto* fft = dynamic_cast<TFFTMainForm*>(form->TechniqueWindow(Technique::Fft));
  ASSERT_NE(fft, nullptr);
  EXPECT_TRUE(meter->SlaveMode());
  EXPECT_EQ(meter->windowTitle(), "Multi-Meter (FFT Slave)");
  EXPECT_FALSE(MeterProcess().IsRunning());
  EXPECT_FALSE(meter->Button("StartButton")->isEnabled());
  EXPECT_FALSE(meter->Combo("ChCB")->isEnabled());
  EXPECT_EQ(meter->Combo("IntCB")->currentText(), "----");
  Choose(meter->Combo("ParamCB"), "Resistance");  // no LCR while a slave
  EXPECT_EQ(meter->Combo("ParamCB")->currentText(), "Voltage");
  Click(fft->Button("GoButton"));
  // The analyser's dBV sets the meter's parameter and unit; its spectra give the reading.
  QTRY_COMPARE_WITH_TIMEOUT(meter->UnitText(), QString("dBV"), 5000);
  QTRY_COMPARE_WITH_TIMEOUT(meter->DigitsText(), QString("-2.21"), 10000);
  EXPECT_EQ(meter->StatusInfoText(), "  RUNNING ...");
  QPointer<QWidget> fft_sub = fft->parentWidget();
  fft_sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::Fft) == nullptr);
  EXPECT_FALSE(meter->SlaveMode());
  EXPECT_EQ(meter->windowTitle(), "Multi-Meter");
  EXPECT_TRUE(meter->Button("StartButton")->isEnabled());

  // The level buttons stop at +12 dBu; the main window shows the level.
  for (int i = 0; i < 15; ++i) Click(meter->Button("Up1Button"));
  EXPECT_EQ(Board().OutputLevel, 12.0f);
  EXPECT_EQ(form->OutputLevel(), 12.0f);
  Click(meter->Button("Down01Button"));
  EXPECT_FLOAT_EQ(Board().OutputLevel, 11.9f);

  // Measuring again, then closing the window ends it.
  Click(meter->Button("StartButton"));
  EXPECT_TRUE(MeterProcess().IsRunning());
  QPointer<QWidget> sub = meter->parentWidget();
  sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::MultiMeter) == nullptr);
  EXPECT_FALSE(MeterProcess().IsRunning());
  StopGenerator();
}

// The impedance parameters: the LCR meter steps once per tick and never holds the window up.
TEST_F(MeterUserSession, LcrMeterReadsAResistor) {
  StartProgram("resistor:r=100");
  QTest::keyClick(form.get(), Qt::Key_F4);
  auto* meter = dynamic_cast<TLevMetForm*>(form->TechniqueWindow(Technique::MultiMeter));
  ASSERT_NE(meter, nullptr);
  Choose(meter->Combo("ParamCB"), "Resistance");
  Click(meter->Button("StartButton"));
  EXPECT_FALSE(meter->Button("SINButton")->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(
      meter->DigitsText().startsWith("100.0") || meter->DigitsText().startsWith("99.9"), 10000);
  EXPECT_EQ(meter->UnitText(), "Ohm");
  Click(meter->Button("StopButton"));
  EXPECT_FALSE(meter->IsMeasuring());
  EXPECT_TRUE(meter->Button("SINButton")->isEnabled());
}

}  // namespace
}  // namespace vorn
