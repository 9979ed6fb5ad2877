#pragma once
// The measurement window of a technique that is open in this process, found among the
// application's widgets, so one technique can use another's data without the main window
// knowing either by name (the waterfall reads the MLS or Log Sweep window's impulse).

#include <initializer_list>
#include <vector>

#include "files/window_messages.h"

namespace vorn {

class MeasurementWindow;

// The open (shown) window of technique `t`, or nullptr when none is.
MeasurementWindow* OpenMeasurementWindow(Technique t);

// The open windows of the techniques `ts`, the one activated last first. Windows in the
// main window's area follow its activation history; windows outside it (or never
// activated) come after those, in the order of `ts`.
std::vector<MeasurementWindow*> OpenMeasurementWindowsByActivation(
    std::initializer_list<Technique> ts);

}  // namespace vorn
