#pragma once
// The fixture of the session tests: the program started in the virtual lab as a user
// starts it (`vorn --home ROOT --backend sim --dut DUT`), in a private data root with a
// fresh general setup and the program's own windows registered, and closed after the test.

#include <gtest/gtest.h>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn::test {

class ProgramSession : public ::testing::Test {
 protected:
  void SetUp() override {
    QtApp();
    vorn::Setup() = SetupRecord{};
    windows.emplace();
  }
  void TearDown() override {
    if (form) form->close();
    form.reset();
    windows.reset();
  }

  // What the command line gives the main window for `dut`.
  HardwareStart ProgramOptions(const std::string& dut) {
    AppOptions o;
    std::string error;
    EXPECT_TRUE(ParseAppOptions({"vorn", "--home", QString::fromStdString(root.path().string()),
                                 "--backend", "sim", "--dut", QString::fromStdString(dut)},
                                o, error))
        << error;
    EXPECT_EQ(o.home, root.path().string());
    return HardwareStart{o.backend, o.dut};
  }
  // The main window started on `start` (in place of one already running), shown and active.
  void StartMainWindow(const HardwareStart& start) {
    form.reset();
    form = std::make_unique<TMainForm>(start);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void StartProgram(const std::string& dut) { StartMainWindow(ProgramOptions(dut)); }

  TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  std::optional<TechniqueWindows> windows;
};

}  // namespace vorn::test
