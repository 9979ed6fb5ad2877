// The Controls menu and its toolbar twins: output level, input full scale, loops,
// autorange, autoscale, microphone power and the generator.
#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "app/app_icons.h"
#include "app/hw_controls_form.h"
#include "app/levels.h"
#include "app/main_form.h"
#include "files/user_dialogs.h"
#include "ui/technique_window.h"

namespace vorn {

// Steps the level through StepOutputLevel and shows it before sending it to the box, so the stored
// level and the box text keep the new value even when the box refuses; only the failure is
// reported.
void TMainForm::ChangeOutputLevel(float delta) {
  output_level_ = StepOutputLevel(output_level_, delta);
  output_box_->setText(QString::fromStdString(OutputLevelText(output_level_)));
  if (!hw_.ApplyOutputLevel(output_level_)) ReportBoxNotResponding();
}

// Works like ChangeOutputLevel, with StepInputRange and the input box.
void TMainForm::ChangeInputRange(int delta) {
  input_range_ = StepInputRange(input_range_, delta);
  input_box_->setText(QString::fromStdString(InputRangeText(input_range_)));
  if (!hw_.ApplyInputRange(input_range_)) ReportBoxNotResponding();
}

void TMainForm::SetLoop(int channel, bool on) {
  (channel == 0 ? loop_a_ : loop_b_) = on;
  Action(channel == 0 ? "loop_a" : "loop_b")->setChecked(on);
  if (!hw_.SetLoop(channel, on)) ReportBoxNotResponding();
}

void TMainForm::SetAutorange(bool on) {
  // Only the flag and the action's check change; nothing is sent to the hardware here.
  autorange_ = on;
  Action("autorange")->setChecked(on);
}

void TMainForm::ToggleAutoscale(bool on) {
  autoscale_ = on;
  // Only the active measurement window is told; other open windows keep their scaling until they
  // are next asked.
  if (MeasurementWindow* w = ActiveMeasurement()) w->AutoscaleChanged();
}

void TMainForm::SetMicPower(bool on) {
  mic_power_ = on;
  hw_.SetMicPower(on);
  // RefreshLevels reads microphone power back from the hardware when it is present, so the check
  // and icon follow the board rather than the requested value.
  RefreshLevels();
}

void TMainForm::KillGenerator() {
  // Stays set until GeneratorClick starts the generator again.
  generator_kill_ = true;
  if (hw_.GeneratorOn()) hw_.GeneratorOff();
  UpdateGeneratorButton();
  if (MeasurementWindow* w = MeasurementOf(Technique::MultiMeter)) w->LevelsChanged();
}

void TMainForm::GeneratorClick() {
  if (hw_.GeneratorOn()) {
    hw_.GeneratorOff();
  } else {
    // With prompt-on-play checked, cancelling the warning leaves the generator off; the button is
    // redrawn and the multimeter is not told.
    if (PromptOnPlay() &&
        ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
      UpdateGeneratorButton();
      return;
    }
    generator_kill_ = false;
    hw_.GeneratorStart();
  }
  UpdateGeneratorButton();
  // The multimeter is told in both directions, after the button already shows the new state.
  if (MeasurementWindow* w = MeasurementOf(Technique::MultiMeter)) w->LevelsChanged();
}

void TMainForm::UpdateGeneratorButton() {
  const bool on = hw_.GeneratorOn();
  generator_button_->setIcon(AppIcon(on ? "generator_on" : "generator_off"));
  generator_button_->setToolTip(on ? "Generator ON" : "Generator OFF");
}

void TMainForm::ExternalHardwareControl() {
  // The form is created once and reused; later calls only bring it to the front.
  if (!hw_controls_) hw_controls_ = new THWControlsForm(this);
  hw_controls_->show();
  hw_controls_->raise();
  hw_controls_->activateWindow();
}

}  // namespace vorn
