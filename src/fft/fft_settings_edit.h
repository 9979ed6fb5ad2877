#pragma once
// The rules of the "FFT Settings" dialog, kept apart from the dialog's widgets: it edits
// the analyser's edited settings directly, Cancel restores what was there when it opened,
// Default loads the built-in defaults, and OK converts the delay text and applies the
// consequences of the changes (frequency range, averaging restart, setup file).

#include <string>

#include "fft/fft_settings.h"

namespace vorn {

class FftAnalyser;

class FftSettingsEdit {
 public:
  // Stops a running measurement and keeps copies of the running and edited settings.
  explicit FftSettingsEdit(FftAnalyser& a);

  TFFTSettings& Settings();  // what the dialog's controls change
  // "Default": the built-in defaults, hold kind maximum.
  void Default();
  // "Cancel": the settings and hold kind as they were when the dialog opened.
  void Cancel();
  // "OK": false (after the box "Invalid Delay") when the delay text is not a number; the
  // dialog then stays open. Otherwise the delay is stored in samples, the trigger offsets
  // follow `trigger_button`, the frequency range rule runs when the axis or rate changed,
  // a new averaging mode restarts the count and clears "Continue", and with
  // `save_settings` the setup file is written.
  bool Ok(const std::string& delay_ms_text, bool trigger_button, bool save_settings);

  // The delay text shown when the dialog opens (samples at the rate, in ms, 3 decimals).
  std::string DelayText() const;

 private:
  FftAnalyser& a_;
  TFFTSettings running_, edited_;
  bool hold_max_;
};

}  // namespace vorn
