#pragma once
// The window program's --screenshot start: the main window, or the window a menu command
// opens (--window), saved as a picture once the start-up and the view are laid out.

#include <string>

namespace vorn {

class TMainForm;
struct AppOptions;

// The names --window accepts.
bool IsScreenshotWindowName(const std::string& name);
// Takes the picture of `options.screenshot` and closes the form. Returns the exit code.
int TakeScreenshot(TMainForm& form, const AppOptions& options);

}  // namespace vorn
