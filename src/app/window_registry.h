#pragma once
// Which measurement windows this program has. Each technique whose window is built
// registers a factory (TechniqueWindows does it from the technique rows; tests
// register their own); the main window enables a technique's entries only while one is
// registered, so the items of techniques not yet available are shown but disabled.

#include <functional>

#include "files/window_messages.h"

namespace vorn {

class MeasurementWindow;

// Creates the technique's window.
using WindowFactory = std::function<MeasurementWindow*()>;

void RegisterMeasurementWindow(Technique t, WindowFactory factory);
void UnregisterMeasurementWindow(Technique t);
const WindowFactory* MeasurementWindowFactory(Technique t);

}  // namespace vorn
