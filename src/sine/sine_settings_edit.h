#pragma once
// The rules of the "Sinusoidal Settings" dialog, shared by the dialog window and vorn-cli:
// the texts the edits open with, and what OK does with them (conversion order, the
// frequency corrections, gating, the delay limits, the Hann flag and the setup file).

#include <string>

#include "sine/sine_engine.h"
#include "sine/sine_settings.h"

namespace vorn {

inline constexpr const char* kSinDialogCaption = "Sinusoidal Settings";
inline constexpr const char* kSinInvalidInput = "Invalid Input Values";
inline constexpr const char* kSinInvalidFrequency = "Invalid Frequency Input Values";

struct SinDialogFields {
  std::string freq_max, freq_min;  // "Freq Max [Hz]", "Freq Min [Hz]"
  int resolution = 1;              // list item, 0 = 1/3 ... 4 = 1/48 octave
  bool stepped = true;
  int impedance = 0;  // 0 "Internal", 1 "QC Box I Sense"
  bool gated = false;
  std::string delay;  // "Delay [ms]", 3 decimals
  bool auto_delay = false;
  std::string auto_delay_freq;  // "Auto Del Freq [Hz]", no decimals
  std::string rise;             // "Rise [dB]", 3 decimals
  bool save_settings = false;   // unchecked on every opening
};

// The fields as the dialog opens on the edited settings.
SinDialogFields SinDialogInitialFields(const TSinSettings& edited);

struct SinDialogOutcome {
  bool invalid_input = false;        // "Invalid Input Values" was shown
  bool frequency_corrected = false;  // "Invalid Frequency Input Values" was shown
  bool setup_saved = false;
};
// OK: the fields into the engine's edited settings (the running settings give the
// frequencies a correction falls back to), with the messages shown through ShowMessage
// (caption "WARNING"). Afterwards the Hann weighting flag equals the gated flag.
SinDialogOutcome ApplySinDialog(const SinDialogFields& f, TSinEngine& e);

}  // namespace vorn
