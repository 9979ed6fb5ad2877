// A user with an ordinary audio interface, in the virtual lab's generic variant: the notice
// that levels are not calibrated, the device chosen in Options > Hardware, the Calibration
// command's cable prompt and the voltmeter reading typed into its dialog; afterwards a
// 1.000 V rms tone reads 1.000 V rms in the analyser and the notice is gone.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "analyser_tone.h"
#include "app/audio_interface_group.h"
#include "app/main_form.h"
#include "app/qt_dialogs.h"
#include "app/setup_form.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "generic_lab_support.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "hardware/interface_calibration.h"
#include "hardware/level_calibration_file.h"
#include "test_support.h"

namespace vorn {
namespace {

// Message boxes answered and recorded; the voltmeter question in the program's real input
// dialog, typed into with the keyboard.
class TypingDialogs : public RecordingDialogs {
 public:
  std::optional<std::string> Text(const std::string& text, const std::string& caption) override {
    RecordingDialogs::Text(text, caption);
    // What the meter shows of the tone playing now.
    const std::string reading = test::VoltmeterReading(0.5);
    QTimer::singleShot(0, [reading] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* edit = dialog->findChild<QLineEdit*>();
      QTest::keyClicks(edit, QString::fromStdString(reading));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    return QtDialogs().Text(text, caption);
  }
};

class GenericInterfaceSession : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    GeneralSetup() = SetupRecord{};
  }
  void TearDown() override {
    form.reset();
    GeneralSetup() = SetupRecord{};
  }
  QLabel* Badge() { return form->findChild<QLabel*>("HardwareBadge"); }

  test::TempDataRoot root;
  TypingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  test::RecordingWindowSlot slot{Technique::Mls};
  test::RecordingWindow*& mls = slot.window;
};

TEST_F(GenericInterfaceSession, ChooseCalibrateAndReadVolts) {
  HardwareStart start{"sim", "wire"};
  start.lab_interface = "generic";
  form = std::make_unique<TMainForm>(start);
  form->show();
  ASSERT_TRUE(Badge()->isVisible());
  EXPECT_EQ(Badge()->text(), "Levels not calibrated");
  EXPECT_EQ(Badge()->toolTip().toStdString(), kNotCalibratedText);

  // Options > Hardware: the lab's interface is listed beside the board and chosen.
  bool chosen = false;
  QTimer::singleShot(0, [&] {
    auto* options = qobject_cast<TSetupForm*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    QListWidget* list = options->Interface()->DeviceList();
    EXPECT_FALSE(options->Interface()->Notice()->isHidden());  // on the Hardware tab
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toString() == kGenericLabDeviceName)
        list->setCurrentRow(i);
    chosen = list->currentItem() && list->currentItem()->text().endsWith("(in use)");
    QTest::mouseClick(options->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  });
  form->Action("setup")->trigger();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(GeneralSetup().General.AudioDevice, kGenericLabDeviceName);
  EXPECT_TRUE(Badge()->isVisible());

  // Calibration: the warning, the cable prompt, the voltmeter reading typed in.
  dialogs.Clear();
  form->Action("calibration")->trigger();
  const auto& shown = dialogs.Messages();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, "WARNING!");
  EXPECT_EQ(shown[1].text, kCablePromptText);
  EXPECT_EQ(shown[2].text, kVoltmeterPromptText);
  for (std::size_t i = 3; i < shown.size(); ++i)
    EXPECT_NE(shown[i].caption, "ERROR") << shown[i].text;
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(mls->calibrations, 1);
  EXPECT_FALSE(Badge()->isVisible());
  EXPECT_FALSE(LevelsUncalibrated());
  const auto t = ReadLevelCalibration();
  ASSERT_TRUE(t.has_value());
  EXPECT_NEAR(t->MaxOut, 1.7371, 1.7371 * 0.001);

  // 1.000 V rms out reads 1.000 V rms.
  test::PlayOneVoltTone(0);
  EXPECT_NEAR(CurrentGenericLab()->OutputVolts(Board().SignalScale), 1.0, 0.005);
  EXPECT_NEAR(test::AnalyserVolts(), 1.0, 0.005);
  StopGenerator();
}

}  // namespace
}  // namespace vorn
