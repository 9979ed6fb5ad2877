/*
 * Runs a window's autosave series. Save writes the next numbered files and gathers the names of
 * earlier files that were moved aside; when the series is complete or a write fails, it releases
 * the buttons. Releasing the Autosave button emits toggled(false), which runs End to reset the
 * series and report those names once.
 */
#include "ui/window_autosave.h"

#include <QAbstractButton>

#include "files/user_dialogs.h"
#include "ui/file_errors.h"
#include "ui/technique_window.h"

namespace vorn {

void WindowAutoSave::SetSwitch(QAbstractButton* button) {
  switch_ = button;
  QObject::connect(button, &QAbstractButton::toggled, button, [this](bool on) {
    if (!on) End();
  });
}

void WindowAutoSave::Save(const AutoSaveWriters& writers, QAbstractButton* loop) {
  AutoSaveStep step;
  const bool saved =
      ShowingFileErrors([&] { step = series_.SaveNext(AutoSaveDefinition(), writers); });
  // Names are kept even when writing failed, so End still reports them.
  for (const auto& kept : step.kept) kept_.push_back(kept.string());
  // A series that cannot be stored stops rather than measuring on without its files.
  if (saved && !step.series_complete) return;
  if (loop) loop->setChecked(false);
  if (switch_) switch_->setChecked(false);
  MainRefreshMenu();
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
