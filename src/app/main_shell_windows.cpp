// The small windows of the main window: Options ("VORN Setup").
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/main_form.h"
#include "app/setup_form.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "ui/technique_window.h"

namespace vorn {

void TMainForm::Options() {
  const GeneralSettings copy = Setup().general;
  TSetupForm form(hw_, this);
  if (form.exec() != QDialog::Accepted) {
    Setup().general = copy;
    return;
  }
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (auto* w = qobject_cast<MeasurementWindow*>(sub->widget())) w->ApplyColors();
  }
  hw_.ResendSettings(input_range_, output_level_, loop_a_, loop_b_);
  hw_.ReopenAudio(input_range_, output_level_);
  UpdateHardwareBadge();
  RefreshLevels();
  // Kept at once, so a crash later in the session does not lose them.
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
}

}  // namespace vorn
