/*
 * Pure rules of the switch box: BoxModel values between plain and current-sense modes, the output
 * byte for a selection, the selection an output byte stands for, the entry fields' ranges and the
 * turntable's step time. SwitchBoxOutput and ChoiceFromOutput read the same low-nibble codes in
 * opposite directions, and BoxModelAfter keeps the mode in step with the selection.
 */
#include "hardware/switch_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn {

int PlainBoxModel(int box_model) {
  // 5 gives 2 (Model 3 in sense mode); 0 ... 3 pass through and negative values clamp to 0.
  return box_model > 3 ? box_model - 3 : std::clamp(box_model, 0, 3);
}

bool IsSenseMode(int box_model) {
  return box_model >= 4 && box_model <= 6;
}

int BoxModelInputs(int model) {
  switch (model) {
    case 2:
      return 8;
    case 3:
      return 4;
    default:
      return 2;
  }
}

bool BoxModelHasSense(int model) {
  return model >= 1 && model <= 3;
}

std::uint8_t SwitchBoxOutput(std::uint8_t current, int model, BoxSelection selection, int input) {
  int low = current & 0x0F;
  if (model == 0) {
    switch (selection) {
      case BoxSelection::Input:
        // Model 1 uses bits 0 ... 2: input 2 writes 0x01, any other input clears them, and
        // internal sets bits 1 and 2 on top.
        low = (low & ~0x07) | (input == 2 ? 0x01 : 0x00);
        break;
      case BoxSelection::ImpInternal:
        low |= 0x06;
        break;
      case BoxSelection::ImpSense:
        break;  // model 1 has no current-sense mode
    }
  } else {
    switch (selection) {
      case BoxSelection::Input:
        // Bit 3 marks an input and the low three bits hold input - 1, clamped to the model's
        // count: input 5 on model 3 (4 inputs) gives 8 + 3 = 0x0B.
        low = 8 + (std::clamp(input, 1, BoxModelInputs(model)) - 1);
        break;
      case BoxSelection::ImpInternal:
        low &= ~0x08;
        break;
      case BoxSelection::ImpSense:
        // Sense writes 0x08, the same code as input 1, so ChoiceFromOutput needs the BoxModel to
        // tell them apart.
        low = 8;
        break;
    }
  }
  return static_cast<std::uint8_t>((current & 0xF0) | low);
}

int BoxModelAfter(int box_model, BoxSelection selection) {
  const int model = PlainBoxModel(box_model);
  if (selection == BoxSelection::ImpSense) return BoxModelHasSense(model) ? model + 3 : model;
  return model;
}

BoxChoice ChoiceFromOutput(std::uint8_t output, int box_model) {
  const int model = PlainBoxModel(box_model);
  BoxChoice c;
  const int low = output & 0x0F;
  if (model == 0) {
    if ((low & 0x06) == 0x06)
      c.internal = true;
    else
      c.input = (low & 0x07) == 0x01 ? 2 : 1;
    return c;
  }
  if ((low & 0x08) == 0) {
    c.internal = true;
  } else if (IsSenseMode(box_model) && low == 8) {
    c.sense = true;
  } else {
    // The clamp keeps the result a button the model has, even for a byte written for another
    // model.
    c.input = std::min((low & 0x07) + 1, BoxModelInputs(model));
  }
  return c;
}

namespace {

// Digits and at most one "." (what the fields let through), within [lo, hi].
std::optional<float> FieldValue(const std::string& text, float lo, float hi) {
  // Signs, exponents and spaces are refused before strtof, so only plain decimals such as "0.1" or
  // ".5" reach the range check.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(text.begin(), text.end(), '.') > 1 || text == ".")
    return std::nullopt;
  const float v = std::strtof(text.c_str(), nullptr);
  if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

std::optional<float> SenseResistorValue(const std::string& text) {
  return FieldValue(text, kMinSenseResistor, kMaxSenseResistor);
}
std::optional<float> RpmValue(const std::string& text) {
  return FieldValue(text, kMinRpm, kMaxRpm);
}
std::optional<float> ResolutionValue(const std::string& text) {
  return FieldValue(text, kMinResolution, kMaxResolution);
}

double TurntableTurnMs(float rpm, float step_degrees) {
  // 6 degrees at 1 RPM (6 degrees per second) gives 6 * 1000 / 6 = 1000 ms.
  return static_cast<double>(step_degrees) * 1000.0 / (static_cast<double>(rpm) * 6.0);
}

}  // namespace vorn
