// The MLS window on the virtual lab's generic audio interface when the streams misbehave:
// an overrun makes the cycle run again and the measurement completes; overruns in every
// attempt, or a device unplugged in the middle, end it with its message while the window
// (and the program) keep running.
#include <gtest/gtest.h>
#include <QTest>
#include <QToolButton>

#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "generic_lab_support.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "mls/ui/mls_main_form.h"
#include "qt_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

class MlsOnAGenericInterface : public test::TechniqueWindowTest<TMlsMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    TMlsProcess& p = MlsProcess();
    p.engine = TMlsEngine{};
    p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    p.name_notes = {};
    p.was_open_with_data = false;
    Board().InputRange = 0;
    Board().OutputLevel = 0.0f;
  }
  // Starts the lab with `interface`, measures once and returns the messages shown.
  std::vector<RecordingDialogs::Shown> Measure(const std::string& interface, bool overrun) {
    session = std::make_unique<HardwareSession>(test::InterfaceLab("wire", interface));
    if (overrun) CurrentGenericLab()->InjectXrun();
    TMlsMainForm& w = OpenWindow({900, 600});
    dialogs.Clear();
    w.Button("GoTB")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
    return dialogs.Messages();
  }
};

TEST_F(MlsOnAGenericInterface, OverrunsRepeatOrEndTheMeasurementAndUnplugEndsIt) {
  struct Case {
    const char* interface;
    bool overrun;         // one overrun as the measurement starts
    std::string message;  // empty: the measurement completes
  };
  const std::string stopped = "The measurement stopped: ";
  for (const Case& c : {Case{"generic", false, ""}, Case{"generic", true, ""},
                        Case{"generic:xruns=3000", false, stopped + kStreamGapText},
                        Case{"generic:unplug=3000", false, stopped + kDeviceGoneText}}) {
    const auto shown = Measure(c.interface, c.overrun);
    if (c.overrun) {
      EXPECT_EQ(CurrentGenericLab()->Xruns(), 1u);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(window->HoldsMeasurement()) << c.interface;
      for (const auto& m : shown) EXPECT_NE(m.caption, "ERROR") << c.interface << m.text;
    } else {
      ASSERT_EQ(shown.size(), 1u) << c.interface;
      EXPECT_EQ(shown[0].caption, "ERROR") << c.interface;
      EXPECT_EQ(shown[0].text, c.message) << c.interface;
    }
    EXPECT_FALSE(window->IsMeasuring()) << c.interface;
    window.reset();
    session.reset();
  }
}

}  // namespace
}  // namespace vorn
