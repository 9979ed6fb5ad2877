/*
 * Implements the settings dialog's buttons on the analyser's edited record. The constructor stops
 * the analyser and takes snapshots of the running settings, the edited settings and the hold kind.
 * Cancel writes those snapshots back, and OK compares the edited record with its snapshot to
 * decide which consequences to apply.
 */
#include "fft/fft_settings_edit.h"

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/user_dialogs.h"

namespace vorn {

FftSettingsEdit::FftSettingsEdit(FftAnalyser& a) : a_(a) {
  a_.Stop();
  running_ = a_.Running();
  edited_ = a_.Edited();
  hold_max_ = a_.hold_max;
}

TFFTSettings& FftSettingsEdit::Settings() {
  return a_.Edited();
}

void FftSettingsEdit::Default() {
  a_.Edited() = FftAnalyser::Defaults();
  a_.hold_max = true;
}

void FftSettingsEdit::Cancel() {
  a_.SetRunning(running_);
  a_.Edited() = edited_;
  a_.hold_max = hold_max_;
}

std::string FftSettingsEdit::DelayText() const {
  return TriggerDelayText(a_.Edited().TriggerDelay, a_.Edited().Rate);
}

bool FftSettingsEdit::Ok(const std::string& delay_ms_text, bool trigger_button,
                         bool save_settings) {
  TFFTSettings& s = a_.Edited();
  std::int32_t samples = 0;
  if (!ParseTriggerDelay(delay_ms_text, s.Rate, samples)) {
    ShowMessage("Invalid Delay", "WARNING");
    return false;
  }
  s.TriggerDelay = samples;
  s.IntTrigger = trigger_button;
  if (s.Rate == 48000) s.FreeRun = !trigger_button;
  // The comparison is with the snapshot, so changing the axis or rate in the dialog and then
  // choosing the old value again leaves the ranges alone.
  if (s.Axis != edited_.Axis || s.Rate != edited_.Rate) ApplyFrequencyRange(s);
  if (s.AvgMode != edited_.AvgMode) {
    s.AverageCount = 1;
    a_.continue_on = false;
  }
  // The hold flags follow the kind chosen in the dialog.
  const bool hold_on = s.MaxHold || s.MinHold;
  // When either hold was on, exactly one flag stays set, the one matching hold_max; with neither
  // on, both stay clear.
  s.MaxHold = hold_on && a_.hold_max;
  s.MinHold = hold_on && !a_.hold_max;
  // Written after the flags are settled, so the setup file holds the final state.
  if (save_settings) SaveFftSetup(a_);
  return true;
}

}  // namespace vorn
