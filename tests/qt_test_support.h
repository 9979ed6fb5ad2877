#pragma once
// Shared fixtures of the Qt window tests: the one QApplication of a test program (on the
// offscreen platform unless the environment names another), a stand-in for the main
// window that records what a technique window sends it, and the base of a technique
// window's tests.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QSize>
#include <QtGlobal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/user_dialogs.h"
#include "files/window_messages.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "test_support.h"

namespace vorn::test {

inline QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorn_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Stands in for the main window: keeps the messages a window sends it and answers the
// questions about the main window's switches from its fields.
class RecordingFrame : public MainFrameLink {
 public:
  // Kept as the message numbers they stand for.
  void RefreshLevels() override { sent.push_back({WM_LEVELS_REFRESH, 0}); }
  void HardwareUsed() override { sent.push_back({WM_HW_CHANGED, 0}); }
  void EnableBoxWatch(bool on) override { sent.push_back({WM_TIMER_ENABLE, on ? 1 : 0}); }
  void RefreshMenu() override { sent.push_back({WM_MENU_REFRESH, 0}); }
  bool PromptOnPlay() const override { return prompt; }
  bool AutoscaleOn() const override { return autoscale; }
  bool AutorangeOn() const override { return autorange; }
  void SetAutorangeOn(bool on) override { autorange = on; }
  void ShowProgress(int, const std::string&) override {}
  std::vector<std::pair<int, int>> sent;
  bool autoscale = false;
  bool prompt = false;
  bool autorange = false;
};

// A technique window's origin panel: its text while it shows (simulated data), else empty.
inline QString OriginPanelText(const QWidget& window) {
  const QLabel* l = window.findChild<QLabel*>("StatusOrigin");
  return l && !l->isHidden() ? l->text() : QString();
}

// The measurement window's overload colour: its background painted pure red.
inline bool ShowsOverload(const QWidget& window) {
  return window.autoFillBackground() &&
         window.palette().color(QPalette::Window) == QColor(255, 0, 0);
}

// A loud output into the most sensitive input range clips the capture; the board's usual
// level and range do not.
struct ClippingCase {
  float level_dbu;
  int range;
  bool overload;
};
inline constexpr ClippingCase kClippingCases[] = {{6.0f, -4, true}, {0.0f, 0, false}};
inline void SetLevelAndRange(const ClippingCase& c) {
  Board().OutputLevel = c.level_dbu;
  SetOutputLevel(c.level_dbu);
  Board().InputRange = c.range;
  SetInputRange(c.range);
}

// A technique window under test: a private data root, message boxes recorded instead of
// shown, the recording main window in force. The test starts the hardware session it needs
// and opens the window; the window goes first, then the session, then the main window.
template <typename Form>
class TechniqueWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetMainFrame(&frame);
  }
  void TearDown() override {
    window.reset();
    session.reset();
    SetMainFrame(nullptr);
  }
  // The window, shown at `size`; the test owns it, so closing it does not delete it.
  Form& OpenWindow(QSize size) {
    window = std::make_unique<Form>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(size);
    window->show();
    return *window;
  }

  TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  RecordingFrame frame;
  std::unique_ptr<HardwareSession> session;
  std::unique_ptr<Form> window;
};

}  // namespace vorn::test
