/*
 * Tests that SingleInstance lets only one program per data root take the lock, and that a second
 * start passes its file argument to the running one and then exits. The second start runs as a
 * separate process through test::RunSecondInstance. The first instance answers with
 * RestoreRequested or OpenAutoFileRequested, which the tests either wire to a main form or watch
 * with signal spies. A file argument reaches the first instance through the auto file that
 * ReadAutoFile returns.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <QMdiArea>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/autofile.h"
#include "app/main_form.h"
#include "app_test_support.h"
#include "build_paths.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    // Resets the global setup record so that each test starts from defaults, not from whatever an
    // earlier test left behind.
    vorn::Setup() = SetupRecord{};
  }
  // Each test gets its own temporary data root, because the lock belongs to a data root, as
  // OneInstancePerDataRoot shows.
  test::TempDataRoot root;
};

TEST_F(SingleInstanceTest, OneInstancePerDataRoot) {
  SingleInstance first;
  ASSERT_TRUE(first.BecomeFirst());
  SingleInstance second;
  QString error;
  // Losing to a running instance is a normal outcome, not an error, so the error text must stay
  // empty.
  EXPECT_FALSE(second.BecomeFirst(&error));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();

  test::TempDataRoot other_root;  // a separate data root runs its own program
  SingleInstance third;
  EXPECT_TRUE(third.BecomeFirst());
}

TEST_F(SingleInstanceTest, SecondStartHandsItsFileToTheFirstAndEnds) {
  RecordingDialogs dialogs;
  ScopedDialogs scoped(dialogs);
  test::RecordingWindowSlot slot(Technique::Mls);
  test::RecordingWindow*& mls = slot.window;
  SingleInstance instance;
  ASSERT_TRUE(instance.BecomeFirst());
  TMainForm form({"none", ""});
  QObject::connect(&instance, &SingleInstance::RestoreRequested, &form,
                   &TMainForm::RestoreInstance);
  QObject::connect(&instance, &SingleInstance::OpenAutoFileRequested, &form,
                   &TMainForm::OpenAutoFile);
  form.show();
  // Minimizing here lets the later isMinimized check show that the restore request reached the
  // form.
  form.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(form.isMinimized());

  // A relative name is resolved against the second start's own folder.
  test::TempDir folder;
  QByteArray err;
  // Exit code 0 means the second start accepted the file and handed it over; its stderr goes into
  // the failure message.
  EXPECT_EQ(test::RunSecondInstance({"speaker.mls"}, QString::fromStdString(folder.path().string()),
                                    &err),
            0)
      << err.toStdString();
  const std::string expected = (folder.path() / "speaker.mls").string();
  EXPECT_EQ(ReadAutoFile(), expected);
  // The open arrives through a queued signal, so the test polls until the recording MLS window has
  // seen exactly one Open.
  QTRY_VERIFY(mls != nullptr && mls->Calls(test::Op::Open).size() == 1u);
  EXPECT_EQ(mls->Calls(test::Op::Open)[0].path, expected);
  EXPECT_FALSE(form.isMinimized());
  // The second start made no window of its own: this is still the only main window.
  EXPECT_EQ(form.MdiArea()->subWindowList().size(), 1);

  form.close();
}

TEST_F(SingleInstanceTest, AProgramThatDiedLeavesNoObstacle) {
  QProcess first;
  first.start(test::AppProgram(), {"--home", QString::fromStdString(InstallDir().string()),
                                   "--backend", "none", "--no-splash"});
  ASSERT_TRUE(first.waitForStarted());
  // Wait until it holds the lock, then end it without any chance to clean up.
  QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(InstallDir() / "TEMP/vorn.lock"), 10000);
  SingleInstance blocked;
  EXPECT_FALSE(blocked.BecomeFirst());
  // A kill gives the process no chance to release its lock, which is exactly the case under test.
  first.kill();
  first.waitForFinished();
  SingleInstance next;
  QString error;
  EXPECT_TRUE(next.BecomeFirst(&error)) << error.toStdString();
}

TEST_F(SingleInstanceTest, SecondStartWithoutAFileOnlyRestores) {
  SingleInstance instance;
  ASSERT_TRUE(instance.BecomeFirst());
  QSignalSpy restore(&instance, &SingleInstance::RestoreRequested);
  QSignalSpy open(&instance, &SingleInstance::OpenAutoFileRequested);
  EXPECT_EQ(test::RunSecondInstance({}, QDir::currentPath()), 0);
  QTRY_COMPARE(restore.count(), 1);
  EXPECT_EQ(open.count(), 0);
  // Without a file argument the second start writes no auto file.
  EXPECT_FALSE(std::filesystem::exists(AutoFilePath()));
}

TEST_F(SingleInstanceTest, TooLongPathIsRefusedButTheRunningInstanceStillRestores) {
  SingleInstance instance;
  ASSERT_TRUE(instance.BecomeFirst());
  QSignalSpy restore(&instance, &SingleInstance::RestoreRequested);
  QSignalSpy open(&instance, &SingleInstance::OpenAutoFileRequested);
  QByteArray err;
  // The path has 245 characters (1 + 240 + 4), over the 200 limit. The second start exits with 1
  // and reports the refusal on stderr, but the first instance is still asked to restore.
  EXPECT_EQ(test::RunSecondInstance({"/" + QString(240, 'x') + ".mls"}, QDir::currentPath(), &err),
            1);
  EXPECT_TRUE(err.contains("longer than 200")) << err.toStdString();
  QTRY_COMPARE(restore.count(), 1);
  EXPECT_EQ(open.count(), 0);
}

}  // namespace
}  // namespace vorn
