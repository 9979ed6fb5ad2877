#pragma once
// A measurement window's Autosave switch: each finished measurement is stored under the
// next numbered names of the autosave definition in force, and when the switch goes up the
// series ends and the user learns which earlier files had to be kept aside. The MLS, Log
// Sweep and stepped-sine windows share it.

#include <string>
#include <vector>

#include "files/autosave.h"

class QAbstractButton;

namespace vorn {

class WindowAutoSave {
 public:
  // The window's Autosave button: when it goes up the series ends (End).
  void SetSwitch(QAbstractButton* button);
  // Stores one finished measurement. When the total is reached, or a file could not be
  // written (the reason shown, the number tried again in the next series), the window's
  // loop button (if it has one) and its Autosave button come up and the main window's
  // menu follows.
  void Save(const AutoSaveWriters& writers, QAbstractButton* loop = nullptr);
  // The switch went up: the next series starts at the first number. Earlier files moved
  // aside in this series are named in an "INFO" box.
  void End();
  int Saved() const { return series_.Saved(); }

 private:
  AutoSaveSeries series_;
  std::vector<std::string> kept_;
  QAbstractButton* switch_ = nullptr;
};

}  // namespace vorn
