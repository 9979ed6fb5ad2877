#pragma once
// What a sweep's capture means: the single-frequency Fourier sum of every step over its
// whole periods (fundamental and 2nd to 5th harmonics, table sine and cosine, optional
// Hann weighting), scaling to rms volts or pascals, division by the stored calibrations
// and the conversion to impedance.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/complex.h"
#include "mls/mls_spectrum.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

// Harmonics above this frequency are not measured; their entries stay zero.
inline constexpr float kSinHarmonicLimit = 22338.0f;
// The calibration stores the loop's fundamental times this, so a calibrated wire reads
// 1 / 1.2903 = 0.775 V (0 dBu) at output level 0 dB, the voltage the generator sets; the
// impedance conversion takes that same drive.
inline constexpr float kSinCalibrationScale = 1.2903f;
// The calibrated reading of the generator's open output at level `level_db`.
float SinCalibratedDrive(float level_db);

// Board facts that turn samples into volts and pascals.
struct SinScale {
  std::array<float, 9> range_gain{};  // RangeGain, index range + 4
  float mic_sens_a = 17.0f;           // mV/Pa
  float mic_sens_b = 17.0f;
};
// The scale in force on the board and in the microphone settings.
SinScale CurrentSinScale();

// (1/L) sum x[c] cos(2 pi K c / L) and -(1/L) sum x[c] sin(...), with the table at the
// nearest entry; `hann` weights the samples first (rounded to 16 bits) and doubles the sum.
TComplex SinFourierSum(const std::int16_t* x, int length, int periods, bool hann);

// Fills the fundamental and harmonic tables from a capture that holds every step's L
// analysed samples at its place in the stimulus. Harmonic h of a step is measured when
// h x f <= 22338 Hz.
void ComputeSinTables(const TSinSettings& s, const TSinStepTable& steps,
                      std::span<const std::int16_t> capture, const SinScale& scale,
                      TSinResults& out);

// Divides each result by the first calibration entry at or above its frequency (a
// single forward scan; past the table's end its last entry serves).
void ApplySinCalibration(TSinTable& fundamental, const TSinTable& cal);
// The same for harmonic h (2 ... 5) with the entry at or above h x f; once the scan
// reaches an entry at or above 22387 Hz that entry serves all remaining results.
void ApplySinHarmonicCalibration(TSinTable& harmonic, int h, const TSinTable& cal);

// The fundamental table as impedances in ohms for the board's divider ("Internal") or the
// QC box's current sense, with the calibrated drive at the output level.
void ConvertSinToImpedance(TSinTable& fundamental, std::uint8_t impedance_mode,
                           const MlsImpedanceBoard& board);

}  // namespace vorn
