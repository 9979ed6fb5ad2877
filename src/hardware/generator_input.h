#pragma once
// The rules of the "Generator Input Form": which fields each signal kind shows, how they
// are filled, and what OK does with the typed texts. Nothing here shows anything: OK
// returns the messages for the user, and the window that lays the fields out shows them
// and runs the file dialog.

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

// A message box for the user: text and caption.
struct GenInputMessage {
  std::string text;
  std::string caption;
  bool operator==(const GenInputMessage&) const = default;
};

// What OK decided: whether the values were stored (the form closes) and the messages to
// show, in order.
struct GenInputResult {
  bool stored = false;
  std::vector<GenInputMessage> messages;
};

// The field labels of a layout, top to bottom ("Frequency [Hz]", ...; "File Name",
// "MLS Size").
std::vector<std::string> GenInputLabels(SignalKind kind);

// The texts the form opens with: the stored values with two decimals, the stored file
// path, and "32k" as the MLS choice.
GenInputTexts GenInputInitialTexts(const GeneratorState& state);

// The message for a signal the board cannot play as asked at `rate` samples per second:
// a frequency above half the rate ("Frequency too high (at most 24000 Hz)"), or two
// tones whose levels add up to more than full scale ("Level too high (Level 1 + Level 2
// at most 100 %)"); caption "WARNING". Nothing for a playable signal and for the kinds
// without such values.
std::optional<GenInputMessage> GenSignalProblem(const GeneratorState& state, int rate);

// OK of the form for `kind` at the board's current `rate`. Every numeric field of the
// layout must be a number (and frequencies above 0, times and levels not negative);
// otherwise "Invalid Input Values" (caption "WARNING"). A signal the board cannot play
// gets the message of GenSignalProblem. In both cases nothing is stored and the form
// stays open. Otherwise the values and the kind are stored; for a sine whose on plus off
// time exceeds 682 ms, "Ton+Toff time too large" (caption "ERROR") comes back and both
// times are stored as 0 (a continuous sine).
GenInputResult ApplyGenInput(SignalKind kind, const GenInputTexts& texts, int rate,
                             GeneratorState& state);

// "&Browse": the file dialog "Select a Signal File" on the data root's signal folder.
FileDialogRequest SignalFileDialogRequest();

}  // namespace vorn
