#pragma once
// What every technique window is and does with the main window: the typed operations the
// main window calls on the active measurement window (file commands, curve moves, compact
// layout, stopping a loop), and what each window does with its own widget.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "files/window_messages.h"
#include "graph/model/curve_record.h"

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace vorn {

// A text export as chosen in the export dialog: the item of the window's list and, for
// the MLS window, the point-count choice (0 = 256 ... 3 = 2048 points). A path ending in
// ".csv" asks for CSV. Items that write another tool's format (FRD, ZMA) take the points
// per octave and whether the curve goes as displayed (smoothed).
struct TextExport {
  std::string path;
  int item = 0;
  int points = 0;
  int per_octave = 48;
  bool as_displayed = false;
};

// A picture export: one path per graph (empty for a graph not wanted), the format index
// (0 EMF, 1 BMP, 2 SVG, 3 PNG, 4 PDF; PictureFormat) and black and white.
struct PictureExport {
  std::string graph1_path;
  std::string graph2_path;
  int format = 0;
  bool black_and_white = false;
};

// The curve a window's frequency graph shows, as another window takes it (the T&S window
// computes from the impedance curve of the MLS or the sinusoidal window).
struct ShownCurve {
  bool has_results = false;  // the window holds a measurement
  bool unit_is_ohm = false;  // measured as an impedance
  bool magnitude = false;    // the graph shows the magnitude (not phase or group delay)
  TCurveRecord curve;        // the main curve as drawn
  std::string notes;         // the notes of the measurement (with the virtual lab's mark)
};

// What the Notes dialog shows of a window's measurement.
struct MeasurementNotes {
  std::string file_name;  // the current file's name, empty when not saved
  double date = 0.0;      // days since 30 December 1899, local time
  std::string settings;   // the status bar's settings text
  std::string notes;      // the notes text kept with the measurement
};

// The base of every measurement window. The main window knows its measurement windows
// only through this class; a window that has no use for an operation keeps the default,
// which does nothing.
class MeasurementWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MeasurementWindow(QWidget* parent = nullptr) : QWidget(parent) {}

  virtual Technique Kind() const = 0;

  // A control of the window by object name (a toolbar button, a list), or nullptr.
  QToolButton* Button(const QString& name) const;
  QComboBox* Combo(const QString& name) const;

  // File commands of the main window's File menu.
  virtual void OpenFile(const std::string& path) = 0;
  virtual void SaveFile(const std::string& path) = 0;
  virtual void ExportText(const TextExport&) {}
  virtual void ExportPicture(const PictureExport&) {}
  // Prints the graphs asked for.
  virtual void Print(bool /*graph1*/, bool /*graph2*/) {}
  // How many graphs the window shows now (two: Export Graphics and Print ask for each).
  virtual int PictureGraphs() const { return 1; }
  // Imports a text curve as the main curve of its frequency graph.
  virtual void ImportCurve(const std::string& /*path*/) {}
  // The notes text of its measurement.
  virtual void SetComment(const std::string& text) = 0;
  // What the Notes dialog shows; windows without notes keep the empty default.
  virtual MeasurementNotes Notes() const { return {}; }

  // Up or Down typed in the main window: the main curve of the graph in use moves.
  virtual void MoveCurve(bool /*up*/) {}
  // An arrow key (Qt::Key_Left ... Qt::Key_Down) typed in the main window. Up and Down
  // move the curve; Left and Right go on to the focused control as well.
  virtual void ArrowKey(int key) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) MoveCurve(key == Qt::Key_Up);
  }
  // Compact layout hides the extra panels and disables the controls (autosave, linked
  // measurements); off restores them.
  virtual void SetCompactLayout(bool /*on*/) {}
  // Colours and line widths of the program changed: the graphs take them again.
  virtual void ApplyColors() {}
  // The main window's Autoscale switch changed.
  virtual void AutoscaleChanged() {}
  // Another window used the hardware: a running measurement starts again on it.
  virtual void HardwareChanged() {}
  // Output level, range or generator changed in the main window.
  virtual void LevelsChanged() {}

  // Ends a loop or an averaging under way after the pass that runs, keeping the previous
  // result; nothing when nothing runs.
  virtual void StopLoop() {}
  virtual bool HoldsMeasurement() const = 0;
  virtual bool IsMeasuring() const = 0;
  // True when the window's data are impedance (Save As then offers the impedance format).
  virtual bool ImpedanceMode() const { return false; }
  // The window's own calibration procedure, run by the main window's Calibration command
  // after the user agreed; windows without one do nothing.
  virtual void RunCalibration() {}
  // The main curve of its frequency graph; a window without one keeps the default (no
  // results).
  virtual ShownCurve CurveShown() const { return {}; }
  // A named view of the window's own (the picture options of the window program); false
  // when the window has no view of that name.
  virtual bool ShowView(const std::string& /*name*/) { return false; }
  // The commands of the Analysis submenu in their current state.
  virtual std::vector<AnalysisCommand> AnalysisCommands() = 0;

  // A key typed or a click made by the user on `target` inside this window. While the
  // window measures it ends the loop (StopLoop), except on the control that switches the
  // loop itself, which releases the loop on its own.
  void UserInput(QObject* target);

 protected:
  void SetLoopControl(QWidget* control) { loop_control_ = control; }

 private:
  QPointer<QWidget> loop_control_;
};

// The open window of a technique (each exists at most once), or nullptr.
MeasurementWindow* FindMeasurementWindow(Technique t);

// Names the window, lets it delete itself when closed, gives it the smallest usable size
// and a margin-free vertical layout (toolbar, graphs, status bar) which it returns.
QVBoxLayout* PrepareTechniqueWindow(QWidget* window, const QString& name);

// The main window's services as a technique window uses them. Without a main window (a
// window tested on its own) nothing is sent and every switch reads off.
void MainRefreshLevels();
void MainHardwareUsed();
void MainEnableBoxWatch(bool on);
void MainRefreshMenu();
void ShowMainProgress(int percent, const std::string& title);
bool MainPromptOnPlay();
bool MainAutoscaleOn();
bool MainAutorangeOn();

}  // namespace vorn
