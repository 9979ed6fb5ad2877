// A user post-processing an MLS measurement from the program's menus: the program started in
// the virtual lab, a dB shift and a time shift applied through "Processing Tools", undone
// through "Process", and the process kept in a file and loaded again.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "mls/ui/mls_main_form.h"
#include "processing/mls_process_host.h"
#include "processing/ui/math_dlg.h"
#include "processing/ui/math_dlg_driver.h"
#include "test_support.h"

namespace vorn {
namespace {

class MlsProcessingSession : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    found_ = MlsProcess();
    TMlsProcess& p = MlsProcess();
    p.engine = TMlsEngine{};
    p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    p.name_notes = {};
    p.was_open_with_data = false;
    MlsProcessing().Reset();
    windows_.emplace();
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    windows_.reset();
    MlsProcess() = found_;
    MlsProcessing().Reset();
  }
  TMlsMainForm* Start() {
    AppOptions o;
    std::string error;
    EXPECT_TRUE(ParseAppOptions({"vorn", "--home", QString::fromStdString(root_.path().string()),
                                 "--backend", "sim", "--dut", "delay:ms=1"},
                                o, error))
        << error;
    form_ = std::make_unique<TMainForm>(HardwareStart{o.backend, o.dut});
    form_->show();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_.get(), Qt::Key_M, Qt::ControlModifier);
    auto* mls = dynamic_cast<TMlsMainForm*>(form_->TechniqueWindow(Technique::Mls));
    MlsProcess().settings.edited.Size = 4096;
    MlsProcess().settings.edited.WindowStop = 4095;
    return mls;
  }
  QAction* Menu(const char* text) {
    return form_->findChild<QAction*>(QStringLiteral("cmd_") + text);
  }
  // "Processing Tools" from the menu, `use` working the dialog while it is open.
  bool Tools(const std::function<void(TMathDlg&)>& use) {
    return test::WithMathDlg(
        [&] {
          QAction* tools = Menu("Processing Tools");
          ASSERT_NE(tools, nullptr);
          tools->trigger();
        },
        use);
  }

  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  std::unique_ptr<TMainForm> form_;
  std::optional<TechniqueWindows> windows_;
  TMlsProcess found_;
};

TEST_F(MlsProcessingSession, ShiftsFromTheMenuUndoneAndKeptInAProcessFile) {
  TMlsMainForm* mls = Start();
  ASSERT_NE(mls, nullptr);
  QTest::mouseClick(mls->Button("GoTB"), Qt::LeftButton);
  ASSERT_TRUE(test::MeasurementEnds(mls));
  const TCurveRecord measured = mls->FreqGraph()->MainInput;
  // The menu lists "Process", unchecked, while nothing is processed.
  ASSERT_NE(Menu("Process"), nullptr);
  EXPECT_FALSE(Menu("Process")->isChecked());

  ASSERT_TRUE(Tools([&](TMathDlg& d) {
    QTest::mouseClick(d.Button("dBShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "6.0206");
    d.OkClick();
  }));
  for (double f : {100.0, 1000.0, 10000.0})
    EXPECT_NEAR(test::CurveAt(mls->FreqGraph()->MainInput, f), test::CurveAt(measured, f) + 6.0206,
                0.001);
  ASSERT_NE(Menu("Process"), nullptr);
  EXPECT_TRUE(Menu("Process")->isChecked());

  // The time shift, kept in a file as it is applied: the delay's phase is gone.
  dialogs_.QueueFileName((root_ / "data" / "acoustic centre.mpr").string());
  ASSERT_TRUE(Tools([&](TMathDlg& d) {
    QTest::mouseClick(d.Button("TimeShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "1");
    QTest::mouseClick(d.Button("SaveTB"), Qt::LeftButton);
    d.OkClick();
  }));
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "acoustic centre.mpro"));
  QTest::mouseClick(mls->Button("PhTB"), Qt::LeftButton);
  for (double f : {200.0, 2000.0, 15000.0})
    EXPECT_NEAR(test::CurveAt(mls->FreqGraph()->MainInput, f), 0.0, 1.0) << f;
  QTest::mouseClick(mls->Button("PhTB"), Qt::LeftButton);

  // "Process" from the menu undoes both: the measurement's own curve again.
  Menu("Process")->trigger();
  EXPECT_FALSE(mls->Button("PProcTB")->isChecked());
  EXPECT_EQ(mls->FreqGraph()->MainInput, measured);

  // The file brings the time shift back alone.
  dialogs_.QueueFileName((root_ / "data" / "acoustic centre.mpro").string());
  ASSERT_TRUE(Tools([&](TMathDlg& d) {
    QTest::mouseClick(d.Button("OpenTB"), Qt::LeftButton);
    EXPECT_TRUE(d.Button("TimeShiftTB")->isChecked());
    d.OkClick();
  }));
  EXPECT_TRUE(mls->Button("PProcTB")->isChecked());
  for (double f : {100.0, 1000.0})
    EXPECT_NEAR(test::CurveAt(mls->FreqGraph()->MainInput, f), test::CurveAt(measured, f), 0.001);
  EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
}  // namespace vorn
