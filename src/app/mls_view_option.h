#pragma once
// The --view option of the window program: which MLS view a start with --screenshot shows.

#include <string>

namespace vorn {

class TMainForm;

// True for the names --view takes: magnitude, phase, impulse, step, schroeder, etc.
bool IsMlsViewName(const std::string& name);
// Switches the main window's MLS window to the named view. False when there is no MLS
// window or the name is unknown.
bool ShowMlsView(TMainForm& form, const std::string& name);

}  // namespace vorn
