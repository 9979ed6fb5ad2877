#pragma once
// The rules of the accessories on the parallel port, without any window: the output codes
// of the amplifier and switch box per model, which selection an output byte stands for,
// the entry fields' valid ranges and the turntable's step time.

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// BoxModel: 0 = "Model 1"; 1, 2, 3 = "Model 2" ... "Model 4"; 4, 5, 6 = models 2, 3, 4 in
// current-sense impedance mode.
inline constexpr int kBoxModels = 4;
// The model shown in the model box (0 ... 3) of a BoxModel value.
int PlainBoxModel(int box_model);
bool IsSenseMode(int box_model);
// Inputs the model switches (2, 2, 8, 4) and whether it has the current-sense mode.
int BoxModelInputs(int model);
bool BoxModelHasSense(int model);

enum class BoxSelection { Input, ImpInternal, ImpSense };

// The output byte for a selection on `model` (0 ... 3), from the byte now on the port: only
// the low nibble changes. `input` is 1 ... 8 for BoxSelection::Input.
std::uint8_t SwitchBoxOutput(std::uint8_t current, int model, BoxSelection selection, int input);
// The BoxModel value after a selection: an input or "Imp Internal" returns the model to its
// plain mode, "Imp I Sense" moves it to the current-sense mode.
int BoxModelAfter(int box_model, BoxSelection selection);

// The radio button that matches an output byte: an input (1 ... 8), or 0 with internal or
// sense set.
struct BoxChoice {
  int input = 0;
  bool internal = false;
  bool sense = false;
};
BoxChoice ChoiceFromOutput(std::uint8_t output, int box_model);

// Entry fields: the text as a number when it is one within the field's range.
inline constexpr float kMinSenseResistor = 0.05f, kMaxSenseResistor = 0.2f;
inline constexpr float kMinRpm = 0.01f, kMaxRpm = 15000.0f;
inline constexpr float kMinResolution = 1.0f, kMaxResolution = 360.0f;
std::optional<float> SenseResistorValue(const std::string& text);
std::optional<float> RpmValue(const std::string& text);
std::optional<float> ResolutionValue(const std::string& text);
inline constexpr const char* kInvalidResistance = "Invalid Resistance Value";
inline constexpr const char* kInvalidRpm = "Invalid RPM Value";
inline constexpr const char* kInvalidResolution = "Invalid Resolution Value";

// The time the turntable needs to turn by one step, ms: step * 1000 / (RPM * 6).
double TurntableTurnMs(float rpm, float step_degrees);

}  // namespace vorn
