// The Multi-Meter window on its own, with a recording main window: its tool bars, the
// readings of a file in the digits and the panel, the units each parameter offers with the
// bar they reset, the automatic switch to millivolts, and the LCR meter's "RANGE".
#include "meters/ui/lev_met_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "hardware/generator.h"
#include "meters/meter_file.h"
#include "meters/multi_meter.h"
#include "qt_test_support.h"

namespace vorn {
namespace {

class MeterWindowTest : public test::TechniqueWindowTest<TLevMetForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    MeterProcess() = MultiMeter{};
    MeterNotes().clear();
  }
  void TearDown() override {
    StopGenerator();
    TechniqueWindowTest::TearDown();
    MeterProcess() = MultiMeter{};
  }
  void StartLab(const std::string& dut, float level = 0.0f) {
    session = std::make_unique<HardwareSession>(HardwareOptions{
        .backend = "sim", .dut = dut, .noise = 0, .ideal_board = true, .output_level = level});
  }
  static void Choose(QComboBox* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
  static QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  static QString LabelText(const QWidget& w, const char* name) {
    const auto* l = w.findChild<QLabel*>(name);
    return l ? l->text() : QString("(no %1)").arg(name);
  }
};

TEST_F(MeterWindowTest, ToolBarsInTheirOrderWithTheirHints) {
  TLevMetForm& w = OpenWindow({900, 400});
  EXPECT_EQ(w.windowTitle(), "Multi-Meter");
  const struct {
    const char* name;
    const char* hint;
  } main_bar[] = {{"StartButton", "Start Measurement"},
                  {"MinButton", "Run Minimized"},
                  {"StopButton", "Stop Measurement"},
                  {"AllButton", "Display All Measured Parameters"},
                  {"ParamCB", "Parameter"},
                  {"UnitCB", "Unit"},
                  {"CaptureButton", "Capture Reference Level"},
                  {"ChCB", "Input Channel Selection"},
                  {"IntCB", "Integration"},
                  {"BarUpButton", "Move Bar Up"},
                  {"BarDownButton", "Move Bar Down"},
                  {"ExpandButton", "Expand Bar"},
                  {"CompressButton", "Compress Bar"},
                  {"GenButton", "Enable Generator Control"}};
  int x = -1;
  for (const auto& b : main_bar) {
    const QWidget* widget = w.findChild<QWidget*>(b.name);
    ASSERT_NE(widget, nullptr) << b.name;
    EXPECT_EQ(widget->toolTip(), b.hint) << b.name;
    EXPECT_GT(widget->x(), x) << b.name;
    x = widget->x();
  }
  EXPECT_EQ(Items(w.Combo("ParamCB")),
            QStringList({"Pressure", "Voltage", "Frequency", "THD", "IMD", "--------------------",
                         "Resistance", "Capacitance", "Inductance"}));
  EXPECT_EQ(Items(w.Combo("ChCB")), QStringList({"CH A", "CH B", "CH BAL"}));
  EXPECT_EQ(Items(w.Combo("IntCB")), QStringList({"Slow", "Fast"}));
  EXPECT_FALSE(w.Button("StopButton")->isEnabled());

  // The generator bar shows with its toggle.
  EXPECT_FALSE(w.GeneratorBar()->isVisible());
  w.Button("GenButton")->click();
  EXPECT_TRUE(w.GeneratorBar()->isVisible());
  const char* gen_bar[][2] = {
      {"SINButton", "SIN"},     {"2SINButton", "2SIN"},    {"MLSButton", "MLS"},
      {"WHITEButton", "WHITE"}, {"PINKButton", "PINK"},    {"FILEButton", "FILE"},
      {"SetButton", "SET"},     {"Up01Button", "+0.1dB"},  {"Up1Button", "+1dB"},
      {"Down1Button", "-1dB"},  {"Down01Button", "-0.1dB"}};
  x = -1;
  for (const auto& b : gen_bar) {
    const QToolButton* button = w.Button(b[0]);
    ASSERT_NE(button, nullptr) << b[0];
    EXPECT_EQ(button->text(), b[1]);
    EXPECT_GT(button->x(), x) << b[0];
    x = button->x();
  }
  EXPECT_EQ(w.Button("PINKButton")->toolTip(), "Play a Pink Noise");
}

// A file's readings, each in its unit's decimals, in the digits as the parameter changes
// and all five in the panel.
TEST_F(MeterWindowTest, ReadingsOfAFileShownWithTheirDecimals) {
  MultiMeter saved;
  saved.Readings = {94.0f, 0.775f, 1000.0f, 1.0f, 0.546f, 0.0f, 0.0f, 0.0f, 0.0f};
  saved.SetParameter(kMeterVoltage);
  const auto path = root / "data/reading.met";
  SaveMetFile(saved, path, "");

  TLevMetForm& w = OpenWindow({900, 400});
  w.OpenFile(path.string());
  EXPECT_EQ(w.StatusFileText(), "Filename: reading.met");
  EXPECT_TRUE(w.HoldsMeasurement());  // the Notes window opens on it
  const struct {
    const char* parameter;
    const char* digits;
    const char* unit;
  } cases[] = {{"Pressure", "94.00", "dBSPL"},
               {"Voltage", "0.775", "Vrms"},
               {"Frequency", "1000", "Hz"},
               {"THD", "1.000", "%"},
               {"IMD", "0.546", "%"}};
  EXPECT_EQ(w.DigitsText(), "0.775");  // the parameter the file was saved with
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    Choose(w.Combo("ParamCB"), c.parameter);
    EXPECT_EQ(w.DigitsText(), c.digits);
    EXPECT_EQ(w.UnitText(), c.unit);
    EXPECT_EQ(LabelText(w, "ParamLabel"), c.parameter);
  }
  EXPECT_FALSE(w.AllPanel()->isVisible());
  w.Button("AllButton")->click();
  EXPECT_TRUE(w.AllPanel()->isVisible());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(LabelText(w, qPrintable(QString("AllValue%1").arg(i))),
              QString("%1 %2").arg(cases[i].digits, cases[i].unit));
  }
}

// The unit box holds the parameter's units; choosing a unit shows it and resets the bar.
// Inductance starts in "mH", a unit otherwise reached by switching: it stands on the box's
// face while the one entry reads "H", the unit it selects.
TEST_F(MeterWindowTest, UnitsOfEachParameterAndTheBarTheyReset) {
  TLevMetForm& w = OpenWindow({900, 400});
  const struct {
    const char* parameter;
    QStringList units;
    const char* unit;  // chosen, or shown when nothing is chosen
    bool choose;
    const char* top;
    const char* bottom;
  } cases[] = {
      {"Pressure", {"dBSPL", "dBA", "dBC"}, "dBA", true, "120", "70"},
      {"Voltage", {"Vrms", "dBV", "dBu", "dBRel", "dBR(A)"}, "dBu", true, "0", "-50"},
      {"Voltage", {"Vrms", "dBV", "dBu", "dBRel", "dBR(A)"}, "Vrms", true, "1", "0"},
      {"Frequency", {"Hz"}, "Hz", true, "20000", "20"},
      {"THD", {"%", "dB"}, "dB", true, "0", "-100"},
      {"IMD", {"%", "dB"}, "%", true, "1", "0.001"},
      {"Resistance", {"Ohm"}, "Ohm", true, "1000", "0"},
      {"Capacitance", {"uF"}, "uF", true, "50", "0"},
      {"Inductance", {"H"}, "mH", false, "100", "0"},
      {"Inductance", {"H"}, "H", true, "10", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + " " + c.unit);
    Choose(w.Combo("ParamCB"), c.parameter);
    EXPECT_EQ(Items(w.Combo("UnitCB")), c.units);
    if (c.choose) Choose(w.Combo("UnitCB"), c.unit);
    EXPECT_EQ(w.UnitText(), c.unit);
    EXPECT_EQ(w.UnitBoxText(), c.unit);
    EXPECT_EQ(LabelText(w, "BarTop"), c.top);
    EXPECT_EQ(LabelText(w, "BarBottom"), c.bottom);
  }
  // The separator is no parameter: the choice goes back.
  Choose(w.Combo("ParamCB"), "--------------------");
  EXPECT_EQ(w.Combo("ParamCB")->currentText(), "Inductance");
}

// The generator's sine 9.8 dB below 0 dBu (0.2508 V) switches the first unit to
// millivolts, which then stands on the unit box's face; the first entry still reads "Vrms".
TEST_F(MeterWindowTest, QuarterVoltSwitchesToMillivolts) {
  StartLab("wire", -9.8f);
  TLevMetForm& w = OpenWindow({900, 400});
  Choose(w.Combo("ParamCB"), "Voltage");
  Choose(w.Combo("IntCB"), "Fast");
  w.Button("GenButton")->click();
  w.Button("SINButton")->click();
  ASSERT_TRUE(GeneratorPlaying());
  w.Button("StartButton")->click();
  EXPECT_EQ(w.StatusInfoText(), "  RUNNING ...");
  QTRY_COMPARE_WITH_TIMEOUT(w.UnitText(), QString("mVrms"), 10000);
  EXPECT_EQ(w.UnitBoxText(), "mVrms");
  EXPECT_EQ(w.Combo("UnitCB")->itemText(0), "Vrms");
  QTRY_VERIFY_WITH_TIMEOUT(w.DigitsText().startsWith("250.8"), 10000);
  w.Button("StopButton")->click();
  EXPECT_FALSE(w.IsMeasuring());
  EXPECT_EQ(w.StatusInfoText(), "");
}

// The LCR meter behind the divider: an open input is out of range (beyond 100 kOhm, after
// the switch to kOhm), a resistor reads its value; while it runs it plays its own tones and
// captures no reference.
TEST_F(MeterWindowTest, LcrMeterShowsRangeForAnOpenInput) {
  const struct {
    const char* dut;
    const char* digits;  // the start of what settles
    const char* unit;
  } cases[] = {{"wire", "RANGE", "kOhm"}, {"resistor:r=100", "100.0", "Ohm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dut);
    window.reset();
    session.reset();
    MeterProcess() = MultiMeter{};
    StartLab(c.dut);
    TLevMetForm& w = OpenWindow({900, 400});
    Choose(w.Combo("ParamCB"), "Resistance");
    EXPECT_FALSE(w.Button("CaptureButton")->isEnabled());
    w.Button("StartButton")->click();
    ASSERT_TRUE(w.IsMeasuring());
    EXPECT_FALSE(w.Button("SINButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.DigitsText().startsWith(c.digits), 10000);
    EXPECT_EQ(w.UnitText(), c.unit);
    w.Button("StopButton")->click();
    EXPECT_TRUE(w.Button("SINButton")->isEnabled());
  }
}

}  // namespace
}  // namespace vorn
