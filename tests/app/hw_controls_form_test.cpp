// The External Hardware window against the virtual lab's parallel port model: the switch
// box's codes, the fields' validation, the turntable's pulse and wait on the lab's clock,
// the TTL bits and the inputs' refresh, and its place in the main window.
#include "app/hw_controls_form.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/main_form.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/backend.h"
#include "hardware/parallel_port.h"
#include "hardware/virtual_lab.h"
#include "test_support.h"

namespace vorn {
namespace {

// Each test gets default external-hardware settings and a simulated session with a wire as the
// device under test and no noise. It also gets a shown form. `TearDown` destroys the form first
// and the session second, then resets the settings so the next test starts from defaults.
class HwControls : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    ExternalHardware() = ExternalHardwareSettings{};
    hw_ = std::make_unique<HardwareSession>(
        HardwareOptions{.backend = "sim", .dut = "wire", .noise = 0});
    // A non-owning pointer to the session's lab, valid only while `hw_` lives.
    lab_ = CurrentVirtualLab();
    form_ = std::make_unique<THWControlsForm>();
    form_->show();
  }
  void TearDown() override {
    form_.reset();
    hw_.reset();
    ExternalHardware() = ExternalHardwareSettings{};
  }
  // A missing child records a failure naming it, but the result is still returned.
  template <class T>
  T* Child(const char* name) {
    T* w = form_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QAction* PageAction(const char* name) { return form_->findChild<QAction*>(name); }
  // Types into a field and leaves it.
  void Enter(const char* name, const QString& text) {
    auto* e = Child<QLineEdit>(name);
    e->setText(text);
    emit e->editingFinished();
  }
  void SelectPort(int index) {
    // The tests pick index 1 or 2; the chosen port is then the one written by `LptWrite` and read
    // back through `LptOutput`.
    auto* cb = Child<QComboBox>("PortCB");
    cb->setCurrentIndex(index);
  }

  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  std::unique_ptr<HardwareSession> hw_;
  VirtualLab* lab_ = nullptr;
  std::unique_ptr<THWControlsForm> form_;
};

TEST_F(HwControls, SwitchBoxModelsAndInputsWriteTheirCodes) {
  SelectPort(1);
  // Presets a high nibble of 0xA that the switch-box writes below must keep.
  LptWrite(0xA0);
  auto* model = Child<QComboBox>("ModelCB");
  model->setCurrentIndex(2);
  // `QComboBox::activated` is emitted only for user interaction, not by `setCurrentIndex`, so it
  // is emitted here by hand. Here 0xA0 with input 1 gives 0xA8.
  emit model->activated(2);  // "Model 3": input 1 selected
  EXPECT_EQ(LptOutput(), 0xA8);
  EXPECT_TRUE(Child<QRadioButton>("Input1RB")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>("Input8RB")->isEnabled());
  QTest::mouseClick(Child<QRadioButton>("Input8RB"), Qt::LeftButton);
  // Input 8 sets the low nibble to 15: 0xA0 | 0x0F = 0xAF.
  EXPECT_EQ(LptOutput(), 0xAF);  // low nibble 15, high nibble kept
  EXPECT_EQ(lab_->PortWrites().back().value, 0xAF);
  // Current-sense mode changes `BoxModel` to 5 and the output back to 0xA8; internal mode gives 2
  // and 0xA0.
  Child<QRadioButton>("ImpSenseRB")->click();
  EXPECT_EQ(ExternalHardware().BoxModel, 5);
  EXPECT_EQ(LptOutput(), 0xA8);
  Child<QRadioButton>("ImpInternalRB")->click();
  EXPECT_EQ(ExternalHardware().BoxModel, 2);
  EXPECT_EQ(LptOutput(), 0xA0);

  // Model 1: two inputs, no current-sense mode.
  model->setCurrentIndex(0);
  // Model 1 disables inputs above 2 and every current-sense control.
  emit model->activated(0);
  EXPECT_FALSE(Child<QRadioButton>("Input3RB")->isEnabled());
  EXPECT_FALSE(Child<QRadioButton>("ImpSenseRB")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>("SenseREdit")->isEnabled());
  EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(HwControls, InvalidEntriesAreRefusedAndKeepTheOldValue) {
  auto* model = Child<QComboBox>("ModelCB");
  model->setCurrentIndex(1);
  emit model->activated(1);
  // 0.3 is refused with a warning, and the field shows the previous value 0.127 again. The
  // accepted 0.2 below raises no message and is stored.
  Enter("SenseREdit", "0.3");
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].text, "Invalid Resistance Value");
  EXPECT_EQ(dialogs_.Messages()[0].caption, "WARNING");
  EXPECT_EQ(Child<QLineEdit>("SenseREdit")->text(), "0.127");
  Enter("SenseREdit", "0.2");
  EXPECT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(ExternalHardware().SenseResistor, 0.2f);

  // Switching pages checks the visible page first.
  PageAction("TurntableTB")->trigger();
  // Page 1 is the turntable page.
  ASSERT_EQ(form_->Page(), 1);
  Child<QLineEdit>("RpmEdit")->setText("20000");
  // An RPM of 20000 blocks leaving the page: it stays on 1 and the turntable button stays checked.
  PageAction("TtlTB")->trigger();
  EXPECT_EQ(form_->Page(), 1);
  ASSERT_EQ(dialogs_.Messages().size(), 2u);
  EXPECT_EQ(dialogs_.Messages()[1].text, "Invalid RPM Value");
  EXPECT_TRUE(PageAction("TurntableTB")->isChecked());
  // With the RPM now valid, a resolution of 400 is refused in the same way.
  Child<QLineEdit>("ResolutionEdit")->setText("400");
  Child<QLineEdit>("RpmEdit")->setText("2");
  PageAction("TtlTB")->trigger();
  EXPECT_EQ(form_->Page(), 1);
  EXPECT_EQ(dialogs_.Messages().back().text, "Invalid Resolution Value");
  // The fields let through only digits and ".".
  auto* rpm = Child<QLineEdit>("RpmEdit");
  rpm->clear();
  // Letters and "-" are dropped as typed, so "1a-2.5" leaves "12.5".
  QTest::keyClicks(rpm, "1a-2.5");
  EXPECT_EQ(rpm->text(), "12.5");
}

// With 1 rpm and a resolution of 6, one click writes exactly two port values on the lab's clock.
// Bit 7 is set at t0 and cleared 500 ms later, and the click returns 1000 ms after the clear.
TEST_F(HwControls, SinglePulseWaitsForTheTurnOnTheLabsClock) {
  SelectPort(1);
  PageAction("TurntableTB")->trigger();
  Enter("RpmEdit", "1");
  Enter("ResolutionEdit", "6");
  // Counts earlier writes so only this click's writes are checked.
  const std::size_t before = lab_->PortWrites().size();
  // Time comes from the backend's clock, not the wall clock, so the exact millisecond differences
  // hold.
  const double t0 = ActiveBackend().clock->NowMs();
  QTest::mouseClick(Child<QPushButton>("SinglePulseButton"), Qt::LeftButton);
  const double t1 = ActiveBackend().clock->NowMs();
  const auto& w = lab_->PortWrites();
  ASSERT_EQ(w.size(), before + 2);
  EXPECT_EQ(w[before].value & 0x80, 0x80);
  EXPECT_EQ(w[before + 1].value & 0x80, 0);
  EXPECT_DOUBLE_EQ(w[before].ms, t0);
  EXPECT_DOUBLE_EQ(w[before + 1].ms - t0, 500.0);
  EXPECT_DOUBLE_EQ(t1 - w[before + 1].ms, 1000.0);
  QTest::mouseClick(Child<QPushButton>("LinkButton"), Qt::LeftButton);
  EXPECT_TRUE(ExternalHardware().LinkToMeasurement);
}

// Preset 0x05 shows as bits 0 and 2 and the value 5. Setting bit 7 and clearing bit 0 gives 128 +
// 4 = 132. The label follows the boxes at once, but the port gets the value only from Set Bits.
TEST_F(HwControls, TtlBitsAndInputs) {
  SelectPort(2);
  LptWrite(0x05);
  PageAction("TtlTB")->trigger();
  ASSERT_EQ(form_->Page(), 2);
  EXPECT_TRUE(Child<QCheckBox>("Bit0CB")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("Bit2CB")->isChecked());
  EXPECT_EQ(Child<QLabel>("OutputValue")->text(), "5");
  Child<QCheckBox>("Bit7CB")->setChecked(true);
  Child<QCheckBox>("Bit0CB")->setChecked(false);
  EXPECT_EQ(Child<QLabel>("OutputValue")->text(), "132");
  QTest::mouseClick(Child<QPushButton>("SetBitsButton"), Qt::LeftButton);
  EXPECT_EQ(LptOutput(), 132);
  EXPECT_EQ(lab_->PortWrites().back().lpt, 2);

  // The inputs refresh every 100 ms while the page shows.
  EXPECT_TRUE(form_->InputTimer()->isActive());
  EXPECT_EQ(form_->InputTimer()->interval(), 100);
  // 0x09 has bits 0 and 3 set. `QTRY_COMPARE` spins the event loop until the 100 ms timer has
  // refreshed the labels.
  lab_->SetPortInputs(0x09);
  QTRY_COMPARE(Child<QLabel>("Input0Value")->text(), QString("1"));
  EXPECT_EQ(Child<QLabel>("Input1Value")->text(), "0");
  EXPECT_EQ(Child<QLabel>("Input3Value")->text(), "1");
  // Leaving the TTL page stops the input timer.
  PageAction("SwitchBoxTB")->trigger();
  EXPECT_FALSE(form_->InputTimer()->isActive());
}

TEST(HwControlsInMainWindow, ExternalHardwareOpensTheWindow) {
  test::QtApp();
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  TMainForm form(HardwareStart{"sim", ""});
  form.show();
  QAction* a = form.Action("external_hardware");
  ASSERT_TRUE(a->isEnabled());
  EXPECT_EQ(a->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F4));
  a->trigger();
  // Found by object name, which lets the second trigger be checked as reusing the same window.
  auto* w = form.findChild<THWControlsForm*>("THWControlsForm");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "External Hardware");
  a->trigger();  // shown again, not a second one
  EXPECT_EQ(form.findChildren<THWControlsForm*>().size(), 1);
}

// What the window sets is kept in the general setup between runs of the program.
TEST(HwControlsInMainWindow, SettingsAreKeptBetweenRuns) {
  test::QtApp();
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  // Resets the global settings on every exit from the test, including an early return from a
  // failed `ASSERT`.
  struct Restore {
    ~Restore() { ExternalHardware() = ExternalHardwareSettings{}; }
  } restore;
  const ExternalHardwareSettings set{.port = 2,
                                     .BoxModel = 5,
                                     .SenseResistor = 0.15f,
                                     .TurntableRpm = 2.5f,
                                     .TurntableStep = 15.0f,
                                     .LinkToMeasurement = true};
  {
    TMainForm form(HardwareStart{"sim", ""});
    form.show();
    // Assigned after the form is shown, so the values saved on close are these, not the ones
    // loaded at start.
    ExternalHardware() = set;
    form.close();
  }
  // Clears both in-memory copies, so the second form can only get the values from the saved setup.
  ExternalHardware() = ExternalHardwareSettings{};
  GeneralSetup() = SetupRecord{};
  TMainForm form(HardwareStart{"sim", ""});
  form.show();
  const ExternalHardwareSettings& got = ExternalHardware();
  EXPECT_EQ(got.port, set.port);
  EXPECT_EQ(got.BoxModel, set.BoxModel);
  EXPECT_FLOAT_EQ(got.SenseResistor, set.SenseResistor);
  EXPECT_FLOAT_EQ(got.TurntableRpm, set.TurntableRpm);
  EXPECT_FLOAT_EQ(got.TurntableStep, set.TurntableStep);
  EXPECT_EQ(got.LinkToMeasurement, set.LinkToMeasurement);
  form.Action("external_hardware")->trigger();
  auto* w = form.findChild<THWControlsForm*>("THWControlsForm");
  ASSERT_NE(w, nullptr);
  // The sense resistor is shown with three decimals, so 0.15 reads "0.150".
  EXPECT_EQ(w->findChild<QLineEdit*>("SenseREdit")->text(), "0.150");
  EXPECT_EQ(w->findChild<QComboBox*>("PortCB")->currentIndex(), 2);
  form.close();
}

}  // namespace
}  // namespace vorn
