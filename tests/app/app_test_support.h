#pragma once
// Shared pieces of the window-program tests: the application object and a measurement
// window that records what the main window asks of it.

#include <QApplication>
#include <QWidget>
#include <vector>

#include "files/window_messages.h"

namespace vorn::test {

inline QApplication& QtApp() {
  // Headless, also for the program started by the hand-over test.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// An MDI child that answers the main window like a measurement window and keeps every
// message it received.
class RecordingWindow : public QWidget, public MeasurementWindow {
 public:
  struct Received {
    int message;
    int wparam;
    TWindowCommand cmd;
  };
  explicit RecordingWindow(Technique kind) : kind_(kind) { setWindowTitle("Recording window"); }

  Technique Kind() const override { return kind_; }
  void HandleMessage(int message, int wparam, const TWindowCommand* cmd) override {
    received.push_back({message, wparam, cmd ? *cmd : TWindowCommand{}});
  }
  std::vector<AnalysisCommand> AnalysisCommands() override {
    return {
        {"&Go", "G", false, false, true, [this] { ++go_count; }},
        {"Loop", "", true, loop, true, [this] { loop = !loop; }},
        {"&Settings", "S", false, false, true, [this] { ++settings_count; }},
    };
  }
  bool HoldsMeasurement() const override { return holds; }
  bool IsMeasuring() const override { return false; }
  bool ImpedanceMode() const override { return impedance; }
  void RunCalibration() override { ++calibrations; }

  std::vector<Received> Commands(int code) const {
    std::vector<Received> out;
    for (const auto& r : received) {
      if (r.message == WM_WINDOW_COMMAND && r.wparam == code) out.push_back(r);
    }
    return out;
  }

  std::vector<Received> received;
  int go_count = 0;
  int settings_count = 0;
  int calibrations = 0;
  bool loop = false;
  bool holds = true;
  bool impedance = false;

 private:
  Technique kind_;
};

}  // namespace vorn::test
