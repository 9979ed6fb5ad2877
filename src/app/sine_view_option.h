#pragma once
// The --view option of the window program for the sinusoidal window: magnitude, phase or
// harmonic (the 2nd harmonic) in a start with --screenshot.

#include <string>

namespace vorn {

class TMainForm;

bool IsSinViewName(const std::string& name);
// Shows the named view in the main window's sinusoidal window; false when there is none
// or the name is unknown.
bool ShowSinView(TMainForm& form, const std::string& name);

}  // namespace vorn
