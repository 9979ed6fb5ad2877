/*
 * Runs a file action and turns a FileError into an "ERROR" box and a false result.
 */
#include "ui/file_errors.h"

#include "files/record_io.h"
#include "files/user_dialogs.h"

namespace vorn {

bool ShowingFileErrors(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const FileError& e) {
    ShowMessage(e.what(), "ERROR");
    return false;
  }
}

}  // namespace vorn
