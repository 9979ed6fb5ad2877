#pragma once
// The measurement window of a technique that is open in this process, found among the
// application's widgets, so one technique can use another's data without the main window
// knowing either by name (the waterfall reads the MLS window's impulse).

#include "files/window_messages.h"

namespace vorn {

class MeasurementWindow;

// The open (shown) window of technique `t`, or nullptr when none is.
MeasurementWindow* OpenMeasurementWindow(Technique t);

}  // namespace vorn
