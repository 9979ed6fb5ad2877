#pragma once
// Shared fixtures of the Qt window tests: the one QApplication of a test program (on the
// offscreen platform unless the environment names another) and a stand-in for the main
// window that records what a technique window sends it.

#include <QApplication>
#include <QtGlobal>
#include <string>
#include <utility>
#include <vector>

#include "files/window_messages.h"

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
  void SendToMain(int message, int wparam) override { sent.push_back({message, wparam}); }
  bool PromptOnPlay() const override { return prompt; }
  bool AutoscaleOn() const override { return autoscale; }
  bool AutorangeOn() const override { return false; }
  void SetAutorangeOn(bool) override {}
  void ShowProgress(int, const std::string&) override {}
  std::vector<std::pair<int, int>> sent;
  bool autoscale = false;
  bool prompt = false;
};

}  // namespace vorn::test
