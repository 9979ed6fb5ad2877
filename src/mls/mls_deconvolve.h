#pragma once
// Impulse response from one period of the captured response to the sequence: the periodic
// cross-correlation with the sequence, computed by a fast Walsh-Hadamard transform. The
// sequence's circulant matrix is a row and column permutation of the Hadamard matrix, so
// the correlation costs N log2 N additions instead of a transform pair.

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// The two permutations of one order, computed once per order and shared.
struct MlsHadamardOrder {
  int order = 0;
  // Hadamard index of capture sample i (the register state that produced chip i).
  std::vector<std::uint32_t> input;
  // Hadamard index whose transform value is the correlation at lag k.
  std::vector<std::uint32_t> output;
};
const MlsHadamardOrder& HadamardOrderFor(int order);

// The unit pulse on whose scale impulses are formed.
inline constexpr float kUnitPulse = 18000.0f;

// Writes N values into `impulse`: samples 0..N-2 the periodic deconvolution of the N - 1
// `captured` samples (taken at the sequence rate) by the sequence, sample N - 1 zero. The
// result is scaled so that a capture equal to the sequence at chip amplitude
// `chip_amplitude` gives kUnitPulse at sample 0 and 0 elsewhere.
void DeconvolveMls(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                   std::span<float> impulse);

}  // namespace vorn
