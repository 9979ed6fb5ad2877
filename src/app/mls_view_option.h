#pragma once
// The --view option of the window program and of vorn-cli render: which MLS view a
// screenshot or a rendered page shows.

#include <string>

namespace vorn {

class TMainForm;
class TMlsMainForm;

// True for the names --view takes: magnitude, phase, impulse, step, schroeder, etc.
bool IsMlsViewName(const std::string& name);
// Switches the main window's MLS window to the named view. False when there is no MLS
// window or the name is unknown.
bool ShowMlsView(TMainForm& form, const std::string& name);
// The same on an MLS window; false when the name is unknown.
bool ShowMlsView(TMlsMainForm& mls, const std::string& name);

}  // namespace vorn
