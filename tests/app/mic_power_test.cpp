// Microphone power through the main window: a switch is kept in the general setup file at
// once and applied by the next start.
#include <gtest/gtest.h>
#include <QAction>
#include <QTest>

#include "app/main_form.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/virtual_lab.h"
#include "test_support.h"

namespace vorn {
namespace {

class MicPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
  }
  void TearDown() override { form.reset(); }

  void Start(const std::string& backend) {
    form = std::make_unique<TMainForm>(HardwareStart{backend, ""});
  }
  QAction& MicPower() { return *form->Action("mic_power"); }
  // The box's phantom bits: cleared means the supply is on.
  bool BoxSupplyOn() { return (CurrentVirtualLab()->Firmware().RegA() & kBoxPhantom) == 0; }
  bool SavedMicPower() {
    SetupRecord saved;
    EXPECT_TRUE(LoadSetup(saved, SetupPath()));
    return saved.General.MicPower;
  }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
};

TEST_F(MicPowerTest, SwitchIsSavedAtOnceAndAppliedAtTheNextStart) {
  Start("sim");
  EXPECT_FALSE(MicPower().isChecked());
  EXPECT_FALSE(BoxSupplyOn());
  MicPower().trigger();
  EXPECT_TRUE(MicPower().isChecked());
  EXPECT_TRUE(BoxSupplyOn());
  EXPECT_TRUE(SavedMicPower());  // written when it changed, not only at close

  // A new run: a fresh virtual box powers up with the supply off; start-up switches it on.
  form.reset();
  vorn::Setup() = SetupRecord{};
  Start("sim");
  EXPECT_TRUE(BoxSupplyOn());
  EXPECT_TRUE(PhantomOn());
  EXPECT_TRUE(MicPower().isChecked());

  // A run without the box changes nothing in the file.
  form.reset();
  Start("none");
  EXPECT_FALSE(PhantomOn());
  form.reset();
  EXPECT_TRUE(SavedMicPower());

  // Switched off again, and the next start leaves it off.
  Start("sim");
  EXPECT_TRUE(BoxSupplyOn());
  MicPower().trigger();
  EXPECT_FALSE(BoxSupplyOn());
  EXPECT_FALSE(SavedMicPower());
  form.reset();
  Start("sim");
  EXPECT_FALSE(BoxSupplyOn());
  EXPECT_FALSE(MicPower().isChecked());
  EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace vorn
