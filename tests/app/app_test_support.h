#pragma once
// Shared pieces of the window-program tests: the application object and a measurement
// window that records what the main window asks of it.

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/window_registry.h"
#include "build_paths.h"
#include "files/data_root.h"
#include "files/window_messages.h"
#include "graph/model/curve_record.h"
#include "ui/technique_window.h"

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

// The value of a logarithmic-frequency curve at f (its nearest point).
inline double CurveAt(const TCurveRecord& c, double f) {
  const double x = 2048.0 * std::log(f / c.FirstX) / std::log(double(c.LastX) / c.FirstX);
  return c.Points[std::clamp<long>(std::lround(x), 0, 2047)];
}

// Starts the real program as a later instance on the same data root, in `folder` (this
// process's folder when empty); its exit code, -1 when it crashed.
inline int RunSecondInstance(const QStringList& args, const QString& folder = {},
                             QByteArray* err = nullptr) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(AppProgram(),
          QStringList{"--home", QString::fromStdString(InstallDir().string())} + args);
  // Let this process's event loop accept the connection while the other one runs.
  while (!p.waitForFinished(20)) {
    QCoreApplication::processEvents();
    if (p.state() == QProcess::NotRunning) break;
  }
  if (err) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Lets the event loop run a measurement's passes until the window stops measuring.
inline bool MeasurementEnds(const MeasurementWindow* w, int timeout_ms = 60000) {
  return QTest::qWaitFor([w] { return !w->IsMeasuring(); }, timeout_ms);
}

// What the main window asked of a recording window.
enum class Op {
  Open,
  Save,
  MoveCurve,
  Arrow,
  Levels,
  Hardware,
  Autoscale,
  ExportText,
  Picture,
  Print,
  Import,
  Colors,
  Comment
};

// An MDI child that answers the main window like a measurement window and keeps every
// operation asked of it.
class RecordingWindow : public MeasurementWindow {
 public:
  struct Received {
    Op op;
    std::string path;        // Open, Save, ExportText, Import; Picture: graph 1
    bool up = false;         // MoveCurve
    std::string path2 = {};  // Picture: graph 2
    int choice = 0;          // ExportText: item; Picture: format; Arrow: Qt key
    int sub = 0;             // ExportText: point count
    bool flag = false;       // Picture: black and white; Print: graph 1; ExportText: as displayed
    bool flag2 = false;      // Print: graph 2
    int per_octave = 0;      // ExportText
  };
  explicit RecordingWindow(Technique kind) : kind_(kind) { setWindowTitle("Recording window"); }

  Technique Kind() const override { return kind_; }
  void OpenFile(const std::string& path) override { received.push_back({Op::Open, path}); }
  void SaveFile(const std::string& path) override { received.push_back({Op::Save, path}); }
  void SetComment(const std::string& text) override { received.push_back({Op::Comment, text}); }
  void ExportText(const TextExport& e) override {
    received.push_back(
        {Op::ExportText, e.path, false, {}, e.item, e.points, e.as_displayed, false, e.per_octave});
  }
  void ExportPicture(const PictureExport& e) override {
    received.push_back(
        {Op::Picture, e.graph1_path, false, e.graph2_path, e.format, 0, e.black_and_white});
  }
  void Print(bool g1, bool g2) override {
    received.push_back({Op::Print, {}, false, {}, 0, 0, g1, g2});
  }
  void ImportCurve(const std::string& path) override { received.push_back({Op::Import, path}); }
  int PictureGraphs() const override { return graphs; }
  void MoveCurve(bool up) override { received.push_back({Op::MoveCurve, {}, up}); }
  void ArrowKey(int key) override {
    received.push_back({Op::Arrow, {}, false, {}, key});
    MeasurementWindow::ArrowKey(key);
  }
  void LevelsChanged() override { received.push_back({Op::Levels}); }
  void HardwareChanged() override { received.push_back({Op::Hardware}); }
  void AutoscaleChanged() override { received.push_back({Op::Autoscale}); }
  void ApplyColors() override { received.push_back({Op::Colors}); }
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

  std::vector<Received> Calls(Op op) const {
    std::vector<Received> out;
    for (const auto& r : received) {
      if (r.op == op) out.push_back(r);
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
  int graphs = 1;

 private:
  Technique kind_;
};

// A recording window registered in place of technique `t`'s window for as long as this
// lives (so no test leaves it registered, whatever fails); `window` is the one the main
// window opened last, null before.
class RecordingWindowSlot {
 public:
  explicit RecordingWindowSlot(Technique t) : kind_(t) {
    RegisterMeasurementWindow(kind_, [this] {
      window = new RecordingWindow(kind_);
      return window;
    });
  }
  ~RecordingWindowSlot() { UnregisterMeasurementWindow(kind_); }
  RecordingWindowSlot(const RecordingWindowSlot&) = delete;
  RecordingWindowSlot& operator=(const RecordingWindowSlot&) = delete;

  RecordingWindow* window = nullptr;

 private:
  Technique kind_;
};

}  // namespace vorn::test
