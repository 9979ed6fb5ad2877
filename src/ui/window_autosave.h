#pragma once
// A measurement window's Autosave switch: each finished measurement is stored under the
// next numbered names of the autosave definition in force, and when the switch goes up the
// series ends and the user learns which earlier files had to be kept aside. The MLS and
// stepped-sine windows share it.

#include <string>
#include <vector>

#include "files/autosave.h"

namespace vorn {

class WindowAutoSave {
 public:
  // Stores one finished measurement. False when the window is to release its Autosave
  // switch (and a loop): the total is reached, or a file could not be written (the reason
  // shown, the number tried again in the next series).
  bool Save(const AutoSaveWriters& writers);
  // The switch went up: the next series starts at the first number. Earlier files moved
  // aside in this series are named in an "INFO" box.
  void End();
  int Saved() const { return series_.Saved(); }

 private:
  AutoSaveSeries series_;
  std::vector<std::string> kept_;
};

}  // namespace vorn
