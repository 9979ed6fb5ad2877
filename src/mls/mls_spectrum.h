#pragma once
// From impulse to displayed spectrum: division by the stored MLS calibration of the rate
// and size, conversion to impedance for the unit Ohm, back to time, gating and windowing
// of the impulse and the final forward transform.

#include <optional>
#include <span>
#include <vector>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

// The calibration procedure stores the loop's spectrum times this, so a calibrated wire
// reads its reciprocal, 0.548658 = 0.775 x 10^(-3/20), at output level 0 dB. The impedance
// conversion takes that same figure as the drive, so calibration and conversion agree.
inline constexpr float kMlsCalibrationScale = 1.822629f;
// The calibrated drive at output level `level_db`: 10^(L/20) / kMlsCalibrationScale.
float MlsCalibratedDrive(float level_db);

// What an MLS result in Ohm is without a matching calibration: not an impedance.
inline constexpr const char* kUncalibratedImpedanceText =
    "NOT AN IMPEDANCE: no MLS calibration for this rate and size - run the MLS calibration";

// Board facts the impedance conversion needs.
struct MlsImpedanceBoard {
  float output_level_db = 0.0f;     // generator output level
  int qc_box_model = 0;             // 3 and 6 have the higher sense gain
  float sense_resistance = 0.127f;  // Ohm
};

// The board as it is now: the generator's output level, and the QC box model and sense
// resistance of the External Hardware settings.
MlsImpedanceBoard CurrentImpedanceBoard();

// A calibration spectrum of N bins.
struct MlsCalibration {
  std::vector<float> re, im;
};

// Divides spectrum bin by bin by the calibration (with a 1e-18 guard in the denominator).
void ApplyCalibration(std::span<float> re, std::span<float> im, const MlsCalibration& cal);

// Replaces every bin H by the impedance it means for the board's divider ("Internal") or
// for the QC box's current sense. A bin whose denominator is exactly zero (an open
// circuit) becomes kOpenCircuitOhm.
inline constexpr float kOpenCircuitOhm = 1.0e12f;
void ConvertToImpedance(std::span<float> re, std::span<float> im, std::uint8_t impedance_mode,
                        const MlsImpedanceBoard& board);
// The same conversion for a given drive: the calibrated reading of the generator's open
// output (each technique's calibration has its own scale; the box and sense resistance
// come from `board`, its output level is not used).
void ConvertToImpedanceAtDrive(std::span<float> re, std::span<float> im,
                               std::uint8_t impedance_mode, float drive,
                               const MlsImpedanceBoard& board);

// The whole step: transform of impulse_re, calibration (when `cal` is given; sets the
// calibrated flag), impedance for unit Ohm, back to time with the DC bin removed (the
// impulse arrays then hold the result that is saved and shown), gate, window, transform.
void ComputeSpectrum(TMlsArrays& a, const TMlsSettings& s, const std::optional<MlsCalibration>& cal,
                     const MlsImpedanceBoard& board);

// The impulse arrays from the spectrum arrays: the DC bin replaced by 1e-18, inverse
// transform, divided by N; the peak recomputed.
void ImpulseFromSpectrum(TMlsArrays& a);

// Copies impulse samples start..stop (stop clamped to N - 1) into the spectrum arrays,
// zeroes the rest and weights the copied samples by the settings' window.
void GateAndWindow(TMlsArrays& a, const TMlsSettings& s);
// Forward transform of the spectrum arrays.
void ForwardSpectrum(TMlsArrays& a);

// The window weight of gate sample j for a gate of m + 1 samples (j = m keeps weight 1).
float GateWeight(std::uint8_t window, int m, int j);

}  // namespace vorn
