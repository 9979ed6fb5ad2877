/*
 * Keeps each input's sensitivity and correction flag in two-entry arrays (A at index 0, B at index
 * 1) and puts the dialog's open and OK rules on top of them. MicCorrectionFor joins an input's
 * flag with its loaded table, so a measurement gets records only for a ticked input.
 */
#include "hardware/microphone.h"

#include "files/user_dialogs.h"
#include "hardware/field_number.h"

namespace vorn {

namespace {

float g_sensitivity[2] = {kDefaultMicSensitivity, kDefaultMicSensitivity};
bool g_correction[2] = {false, false};

int Index(MicInput input) {
  return input == MicInput::B ? 1 : 0;
}

}  // namespace

float MicSensitivity(MicInput input) {
  return g_sensitivity[Index(input)];
}
void SetMicSensitivity(MicInput input, float mv_per_pa) {
  g_sensitivity[Index(input)] = mv_per_pa;
}
bool MicCorrection(MicInput input) {
  return g_correction[Index(input)];
}
void SetMicCorrection(MicInput input, bool on) {
  g_correction[Index(input)] = on;
}

MicInput MicInputOfChannel(int input_channel) {
  return input_channel == 1 ? MicInput::B : MicInput::A;
}

MicDialogFields MicDialogInitialFields() {
  MicDialogFields f;
  f.sensitivity_a = FormatTwoDecimals(MicSensitivity(MicInput::A));
  f.sensitivity_b = FormatTwoDecimals(MicSensitivity(MicInput::B));
  f.correction_a = MicCorrection(MicInput::A);
  f.correction_b = MicCorrection(MicInput::B);
  return f;
}

bool ApplyMicDialog(const MicDialogFields& fields) {
  SetMicCorrection(MicInput::A, fields.correction_a);
  SetMicCorrection(MicInput::B, fields.correction_b);
  // The flags are stored before the sensitivities are checked, so a refused sensitivity still
  // leaves the new correction flags and any reloaded tables in force.
  if (fields.correction_a || fields.correction_b) LoadMicTables();

  // Both fields are parsed before either is stored, so one bad field keeps both old sensitivities.
  const auto a = ParseFieldNumber(fields.sensitivity_a);
  const auto b = ParseFieldNumber(fields.sensitivity_b);
  // Pressure is volts divided by the sensitivity, so 0 (or less) is refused like text.
  if (!a || !b || *a <= 0.0f || *b <= 0.0f) {
    ShowMessage("Invalid Input Values", "WARNING");
    return false;
  }
  SetMicSensitivity(MicInput::A, *a);
  SetMicSensitivity(MicInput::B, *b);
  return true;
}

std::span<const MicRecord> MicCorrectionFor(int input_channel) {
  const MicInput input = MicInputOfChannel(input_channel);
  // An unticked input gives an empty span, so no correction is applied even when its table is
  // loaded.
  if (!MicCorrection(input)) return {};
  return UsedMicRecords(MicTable(input));
}

}  // namespace vorn
