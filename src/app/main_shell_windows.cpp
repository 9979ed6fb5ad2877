// The small windows of the main window: Options ("VORN Setup") and the help window.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <fstream>

#include "app/help_form.h"
#include "app/main_form.h"
#include "app/setup_form.h"
#include "app/techniques.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "ui/technique_window.h"

namespace vorn {

void TMainForm::Options() {
  const GeneralSettings copy = Setup().General;
  TSetupForm form(hw_, this);
  if (form.exec() != QDialog::Accepted) {
    Setup().General = copy;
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

void TMainForm::ShowHelp(int key) {
  if (!std::ifstream(ManualPath(), std::ios::binary)) {
    ShowMessage("Help File Not Found!", "ERROR");
    return;
  }
  if (!help_) {
    auto* form = new THelpForm;
    help_ = mdi_->addSubWindow(form);
    help_->setAttribute(Qt::WA_DeleteOnClose);
    help_->resize(mdi_->size() * 0.8);
  }
  help_->showNormal();
  mdi_->setActiveSubWindow(help_);
  HelpWindow()->ShowContext(key);
}

THelpForm* TMainForm::HelpWindow() const {
  return help_ ? qobject_cast<THelpForm*>(help_->widget()) : nullptr;
}

int TMainForm::ActiveHelpContext() const {
  // A dialog in front names its own page.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    const QVariant v = modal->property("help_context");
    if (v.isValid()) return v.toInt();
  }
  if (help_ && mdi_->activeSubWindow() == help_) return 5200;
  if (MeasurementWindow* w = ActiveMeasurement()) {
    if (const int c = RowOf(w->Kind()).help_context) return c;
  }
  return 5300;
}

}  // namespace vorn
