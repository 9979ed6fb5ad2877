#pragma once
// The rules of the "Generator Input Form": which fields each signal kind shows, how they
// are filled, and what OK does with the typed texts. The dialog window only lays the
// fields out and calls these; every message it shows comes from here.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/user_dialogs.h"
#include "hardware/generator_state.h"

namespace vorn {

inline constexpr const char* kGenInputCaption = "Generator Input Form";
inline constexpr std::array<const char*, 4> kGenMlsSizeNames = {"4k", "8k", "16k", "32k"};
inline constexpr std::array<int, 4> kGenMlsSizes = {4096, 8192, 16384, 32768};
// The MLS choice selected whenever the form opens ("32k").
inline constexpr int kGenMlsInitialChoice = 3;

// The texts of the form's fields. Only those of the layout in use matter.
struct GenInputTexts {
  std::string frequency, time_on, time_off;  // sine
  std::string freq1, freq2, level1, level2;  // two tones
  int mls_choice = kGenMlsInitialChoice;     // MLS: index into kGenMlsSizes
  std::string file_name;                     // file (read-only, set by Browse)
};

// The field labels of a layout, top to bottom ("Frequency [Hz]", ...; "File Name",
// "MLS Size").
std::vector<std::string> GenInputLabels(SignalKind kind);

// The texts the form opens with: the stored values with two decimals, the stored file
// path, and "32k" as the MLS choice.
GenInputTexts GenInputInitialTexts(const GeneratorState& state);

// OK of the form for `kind`. Every numeric field of the layout must be a number (and
// frequencies above 0, times and levels not negative); otherwise "Invalid Input Values"
// (caption "WARNING") is shown, false is returned and `state` is left as it was.
// Otherwise the values and the kind are stored and true is returned; for a sine whose on
// plus off time exceeds 682 ms, "Ton+Toff time too large" (caption "ERROR") is shown and
// both times are stored as 0 (a continuous sine).
bool ApplyGenInput(SignalKind kind, const GenInputTexts& texts, GeneratorState& state);

// "&Browse": the file dialog "Select a Signal File" on the data root's signal folder.
FileDialogRequest SignalFileDialogRequest();
// Runs that dialog; the chosen path, or nothing when it was cancelled.
std::optional<std::string> BrowseSignalFile();

}  // namespace vorn
