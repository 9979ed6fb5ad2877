#pragma once
// The waterfall technique's process-wide state: the working and edited settings records,
// the requested time shift, the curve set with its name and notes. It outlives the window:
// a window opened again draws the waterfall computed or loaded before.

#include <string>
#include <vector>

#include "files/file_header.h"
#include "graph/model/curve_record.h"
#include "waterfall/wtf_file.h"
#include "waterfall/wtf_settings.h"

namespace vorn {

struct TWtfProcess {
  WtfSettingsCopies settings;
  double requested_shift = 0.0;      // ms; 0 = automatic
  std::vector<TCurveRecord> curves;  // index 0..M of the working record
  bool present = false;              // a curve set was computed or loaded
  NameNotes name_notes;              // name: the .wtf file's name, empty after a computation

  // The curve set and working record as a document, for saving.
  WtfDocument Document() const;
  // Takes a computed or loaded curve set: working record, curves, present; the edited
  // record becomes the working one.
  void Take(const TWtfSettings& working, std::vector<TCurveRecord> curves);
};

// The state, with the setup file read on first use.
TWtfProcess& WtfProcess();

}  // namespace vorn
