#pragma once
// The checks of the parameter input dialog ("T&S Parametrs Input") and the messages of
// the data sources, as plain functions: the window only shows what they return.

#include <optional>
#include <string>

#include "thiele_small/ts_params.h"

namespace vorn {

inline constexpr const char* kTsInvalidInput = "Invalid Input Values";
inline constexpr const char* kTsInvalidInputCaption = "WARNING";

// Dialog modes: 0 new computation (Manufacturer, Model, Re [Ohm]); 1 added mass
// (Diameter [mm], Mass [g]); 2 known volume (Diameter [mm], Volume [l]).
enum TSInputMode : int { kTsInputNew = 0, kTsInputMass = 1, kTsInputVolume = 2 };

// A number as the dialog reads it: blanks around it allowed, "." as the decimal point,
// nothing else after it; nothing for text that is not a finite number.
std::optional<double> TsInputNumber(const std::string& text);

// Mode 0 on OK: manufacturer and model as typed (cut to 255 bytes at a character
// boundary), Re stored as soon as it converts. Returns the warning text when Re is not a
// number >= 0.1 (the dialog still closes and the command goes on with what was stored; a
// Re that did not convert stays 0).
std::optional<std::string> ApplyNewComputationInput(TTSParams& main,
                                                    const std::string& manufacturer,
                                                    const std::string& model,
                                                    const std::string& re_text);

// Modes 1 and 2 on OK: the diameter (1 ... 10000 mm) into Diameter, then the mass
// (0.1 ... 10000 g, mode 1) into Added Mass or the volume (0.1 ... 10000 l, mode 2) into
// Known Vol, each stored as soon as it converts; the first entry that fails ends the
// checks with the warning text.
std::optional<std::string> ApplySecondInput(TTSParams& main, TSInputMode mode,
                                            const std::string& diameter_text,
                                            const std::string& amount_text);

// The captions of the dialog's edits in a mode (the third is empty when hidden).
struct TSInputLabels {
  const char* first;
  const char* second;
  const char* third;
};
TSInputLabels TsInputLabels(TSInputMode mode);

// Data sources of the window's "Data Selection" list.
enum TSDataSource : int { kTsFileData = 0, kTsSinData = 1, kTsMlsData = 2 };

// What a measurement window shows at the moment.
struct TSDisplayedCurve {
  bool has_results = false;
  bool unit_is_ohm = false;
  bool shows_magnitude = false;
};

// The message that ends a command whose source window holds no impedance magnitude
// ("No Impedance Sinusoidal data available", "No Impedance MLS data available"); nothing
// when the curve can be taken (and always nothing for kTsFileData).
std::optional<std::string> MissingImpedanceMessage(TSDataSource source,
                                                   const TSDisplayedCurve& shown);

// The message of a second resonance on the wrong side for the dialog mode.
std::string WrongSideMessage(TSInputMode mode);

}  // namespace vorn
