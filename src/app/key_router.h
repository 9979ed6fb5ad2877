#pragma once
// The main window's watch over keys and clicks, installed as an application-wide event
// filter: it tracks the Shift key (the level buttons step by a tenth while it is held),
// gives the arrow keys typed in the main window to the active measurement window (Up and
// Down as a curve move), and lets any key or click inside a measurement window that measures end
// its loop, also when a shortcut, a toolbar control or a graph takes the event first.

#include <QObject>
#include <functional>

class QMainWindow;

namespace vorn {

class MeasurementWindow;

class KeyRouter : public QObject {
 public:
  // `active` gives the active measurement window of `main`, or nullptr.
  KeyRouter(QMainWindow* main, std::function<MeasurementWindow*()> active);

  bool ShiftHeld() const { return shift_held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void UserInput(QObject* watched);
  bool ArrowKey(QObject* watched, int key);

  QMainWindow* main_;
  std::function<MeasurementWindow*()> active_;
  bool shift_held_ = false;
};

}  // namespace vorn
