#pragma once
// Conditioning of the signal sent to the output and of the one captured: the anti-imaging
// low-pass of the held sequence, the impulse stimulus, and the decimating low-pass that
// brings the capture from the board rate to the sequence rate.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

inline constexpr std::int16_t kImpulseStimulus = 18431;
// The output amplitude factor the program starts with.
inline constexpr float kStartAmplitudeFactor = 0.77499998f;

// Second-order Butterworth low-pass at fs/3 of the sequence rate over the held sequence
// (only for b != 1), made periodic by running its first 11 samples once more from the
// state at the end; then, for a factor below 1, every sample scaled by it.
void ConditionExcitation(std::span<std::int16_t> buffer, int b, float amplitude_factor);

// Clears the buffer and puts a single pulse of 18431 at sample 0.
void ImpulseStimulus(std::span<std::int16_t> buffer);

// Low-pass (21-tap periodic FIR at the board rate) and keep every b-th sample, starting
// at board sample kDecimationPhase: the first N - 1 samples of `capture` then hold the
// sequence-rate capture. `capture` holds (N - 1) * b samples. The filter advances its
// output by 10 board samples; the calibration takes that out with the rest of the chain.
inline constexpr std::size_t kDecimationPhase = 1;
void DecimateCapture(int n_size, std::span<std::int16_t> capture, int b);

// The cutoff of the decimating low-pass for hold factor b, Hz.
double DecimationCutoff(int b);

}  // namespace vorn
