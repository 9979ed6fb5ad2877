#include "ui/window_autosave.h"

#include "files/user_dialogs.h"
#include "ui/file_errors.h"

namespace vorn {

bool WindowAutoSave::Save(const AutoSaveWriters& writers) {
  AutoSaveStep step;
  const bool saved =
      ShowingFileErrors([&] { step = series_.SaveNext(AutoSaveDefinition(), writers); });
  for (const auto& kept : step.kept) kept_.push_back(kept.string());
  // A series that cannot be stored stops rather than measuring on without its files.
  return saved && !step.series_complete;
}

void WindowAutoSave::End() {
  series_.Reset();
  if (kept_.empty()) return;
  std::string text = "Files of earlier measurements had the names of this series and were kept:";
  for (const std::string& k : kept_) text += "\r\n" + k;
  kept_.clear();
  ShowMessage(text, "INFO");
}

}  // namespace vorn
