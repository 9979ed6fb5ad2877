#pragma once
// Microphone settings: per input, the sensitivity in mV/Pa that turns volts into sound
// pressure, and whether that input's correction table (micA.cal / micB.cal) is applied to
// its acoustic measurements. The rules of the "Microphone Settings" dialog live here so
// the dialog window only shows fields and calls them.

#include <span>
#include <string>
#include <vector>

#include "hardware/mic_tables.h"

namespace vorn {

inline constexpr float kDefaultMicSensitivity = 17.0f;  // mV/Pa

// Process-wide values, shared with the multi-meter's sensitivity capture.
float MicSensitivity(MicInput input);
void SetMicSensitivity(MicInput input, float mv_per_pa);
bool MicCorrection(MicInput input);
void SetMicCorrection(MicInput input, bool on);

// The input whose microphone an input channel uses: channel 0 ("CH A") and 2 ("CH BAL")
// use A, channel 1 ("CH B") uses B.
MicInput MicInputOfChannel(int input_channel);

// The dialog's fields.
inline constexpr const char* kMicDialogCaption = "Microphone Settings";
struct MicDialogFields {
  std::string sensitivity_a;  // "CHA Mic Sensitivity mV/Pa"
  std::string sensitivity_b;  // "CHB Mic Sensitivity mV/Pa"
  bool correction_a = false;  // "CHA Mic Correction"
  bool correction_b = false;  // "CHB Mic Correction"
};

// The fields as the dialog opens: both sensitivities with two decimals and the flags.
MicDialogFields MicDialogInitialFields();

// "OK": stores both correction flags; when either is set, reloads both correction tables
// so an edited file takes effect at once; then stores both sensitivities if both fields
// are numbers above 0, otherwise shows "Invalid Input Values" (caption "WARNING") and
// keeps both old sensitivities. Returns false when the warning was shown.
bool ApplyMicDialog(const MicDialogFields& fields);

// The correction records a measurement on `input_channel` subtracts in dBSPL: the used
// records of that channel's table (A for "CH A" and "CH BAL", B for "CH B") when its
// "Mic Correction" is ticked, else none. Valid until the tables are next loaded.
std::span<const MicRecord> MicCorrectionFor(int input_channel);

}  // namespace vorn
