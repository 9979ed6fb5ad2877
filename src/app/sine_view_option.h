#pragma once
// The --view option of the window program for the sinusoidal window: magnitude, phase or
// harmonic (the 2nd harmonic) in a start with --screenshot; and --window processing-tools,
// the window's processing tools for a picture.

#include <string>

class QWidget;

namespace vorn {

class TMainForm;

bool IsSinViewName(const std::string& name);
// Shows the named view in the main window's sinusoidal window; false when there is none
// or the name is unknown.
bool ShowSinView(TMainForm& form, const std::string& name);

inline constexpr const char* kSinToolsWindow = "processing-tools";
// The sinusoidal window's processing tools shown (not modal, so that the picture can be
// taken) with a time shift of 1 ms chosen; nullptr without a sinusoidal window.
QWidget* ShowSinToolsPicture(TMainForm& form);

}  // namespace vorn
