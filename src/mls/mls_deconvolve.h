#pragma once
// Impulse response from one period of the captured response to the sequence: the periodic
// cross-correlation with the sequence, computed by a fast Walsh-Hadamard transform. The
// sequence's circulant matrix is a row and column permutation of the Hadamard matrix, so
// the correlation costs N log2 N additions instead of a transform pair.

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// Samples of negative time kept next to sample 0 when a period of N - 1 samples is laid
// into the N-sample impulse (the decimating low-pass advances the capture by a few
// samples, so a response can begin just before sample 0).
inline constexpr int kMlsLeadRoom = 32;

// The two permutations of one order, computed once per order and shared.
struct MlsHadamardOrder {
  int order = 0;
  // Hadamard index of capture sample i (the register state that produced chip i).
  std::vector<std::uint32_t> input;
  // The inverse: capture sample at Hadamard index u (u = 0, which no state takes, reads
  // sample 0; that adds the same amount to every transform value and cancels).
  std::vector<std::uint32_t> source;
  // Hadamard index whose transform value is the correlation at lag k.
  std::vector<std::uint32_t> output;
  // The inverse, already laid out as PlacePeriod does with kMlsLeadRoom: the impulse
  // sample that Hadamard index v fills (index 0, no lag, fills the gap, zeroed after).
  std::vector<std::uint32_t> slot;
  // The capture read two samples at a time: one entry for each even i < L - 1, sorted by
  // the Hadamard index of sample i (bits 0-19); bits 20-39 hold that of sample i + 1 (the
  // register's next state), bits 40-63 hold i.
  std::vector<std::uint64_t> pairs;
};
const MlsHadamardOrder& HadamardOrderFor(int order);

// The unit pulse on whose scale impulses are formed.
inline constexpr float kUnitPulse = 18000.0f;

// Lays one period of N - 1 samples into N: sample k < N - 1 - lead at k, the last `lead`
// samples (negative time) at the end of the array, and a zero between them. The N-sample
// transform then sees the response unbroken across sample 0. With lead 0 the zero is the
// last sample.
void PlacePeriod(std::span<const float> period, int lead, std::span<float> impulse);

// Writes N values into `impulse`: the periodic deconvolution of the N - 1 `captured`
// samples (taken at the sequence rate) by the sequence, laid out by PlacePeriod with
// kMlsLeadRoom. The result is scaled so that a capture equal to the sequence at chip
// amplitude `chip_amplitude` gives kUnitPulse at sample 0 and 0 elsewhere, sample N - 1
// included.
void DeconvolveMls(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                   std::span<float> impulse);

// The same with the portable transform stages, and with the wide-vector ones (AVX-512,
// sizes from 4096), which return false (doing nothing) where that form is not available.
// DeconvolveMls takes the vector form where it can; both must give identical results.
void DeconvolveMlsPortable(int n_size, std::span<const std::int16_t> captured,
                           double chip_amplitude, std::span<float> impulse);
bool DeconvolveMlsVector(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                         std::span<float> impulse);

// The gather into Hadamard order with the butterflies of spans 1, 2 and 4, for count (a
// multiple of 8) values x[g] = cap[src[g]]: the portable form, and the vector form, which
// returns false (doing nothing) on a processor without it. The transform uses the vector
// form where it can; both are kept so each can be checked against the other.
void MlsGatherFirstStagesPortable(std::int32_t* x, std::size_t count, const std::int16_t* cap,
                                  const std::uint32_t* src);
bool MlsGatherFirstStagesVector(std::int32_t* x, std::size_t count, const std::int16_t* cap,
                                const std::uint32_t* src);

}  // namespace vorn
