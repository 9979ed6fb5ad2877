#pragma once
// A window's file action (open, save, export, the dump on closing) that fails with a
// FileError tells the user why in an "ERROR" box and leaves the window as it is; other
// exceptions are not the user's to see and pass on.

#include <functional>

namespace vorn {

// Runs `action`; true when it finished, false when it failed with a FileError (shown).
bool ShowingFileErrors(const std::function<void()>& action);

}  // namespace vorn
