#pragma once
// What a measurement window keeps around its passes: whether a measurement runs, the busy
// cursor while it does, a stop asked for between passes, a close asked for while a pass
// shows a box, and the red background of a measurement whose capture clipped. The MLS,
// Log Sweep and sinusoidal windows measure through it.

#include <QColor>
#include <Qt>
#include <functional>

class QWidget;

namespace vorn {

class PassRunner;

class MeasurementRun {
 public:
  // `pass` runs one pass and says whether another one follows (see PassRunner); while the
  // passes run the cursor has the shape `busy`.
  MeasurementRun(QWidget* window, std::function<bool()> pass, Qt::CursorShape busy);
  // A window that goes while measuring gives the cursor back.
  ~MeasurementRun();
  MeasurementRun(const MeasurementRun&) = delete;
  MeasurementRun& operator=(const MeasurementRun&) = delete;

  // The passes start, one per turn of the event loop, under the busy cursor.
  void Start();
  // No further pass runs. When a measurement was running: the cursor comes back, the
  // requests to stop and to close are forgotten, and the answer is true.
  bool End();
  bool Running() const { return running_; }
  // A key, a click or Stop: the measurement ends at the next turn, before another pass.
  void RequestStop();
  bool StopRequested() const { return stop_requested_; }
  // The window is being closed. True while a pass is under way (a box it shows runs the
  // events): the close waits for the pass, after which CloseAsked() says so.
  bool PostponeClose();
  bool CloseAsked() const { return close_asked_; }
  // Closes the window's frame (the sub-window around it, else the window) at the next turn.
  void CloseWindowLater();

 private:
  QWidget* window_;
  PassRunner* passes_;
  Qt::CursorShape busy_;
  bool running_ = false;
  bool stop_requested_ = false;
  bool close_asked_ = false;
};

// Paints `widget`'s background in the overload colour (a capture peaked above what the input
// range holds) or gives it back its normal colour.
void ShowOverload(QWidget* widget, bool on, QColor colour = QColor(255, 0, 0));

}  // namespace vorn
