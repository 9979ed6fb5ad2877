#pragma once
// The maximum-length sequence that excites the device under test: a linear feedback shift
// register of order n = log2 N gives N - 1 chips of +-17110, each held b board samples.

#include <cstdint>
#include <span>

namespace vorn {

inline constexpr int kMlsMinSize = 4096;
inline constexpr int kMlsMaxSize = 131072;
inline constexpr std::int16_t kMlsAmplitude = 17110;

// True for the measurement sizes 4096, 8192, ..., 131072.
bool IsMlsSize(long n);
// log2 N for a measurement size (12..17); 0 for anything else.
int MlsOrder(long n);

// Feedback taps of the register for orders 3..17 (B and C are 0 where an order has only A).
struct MlsTaps {
  int a = 0, b = 0, c = 0;
};
MlsTaps MlsTapsFor(int order);

// One register step: shifts toward bit 0 and feeds r0 ^ rA (^ rB ^ rC) into bit n - 1.
inline std::uint32_t MlsStep(std::uint32_t r, int order, MlsTaps t) {
  std::uint32_t f = (r ^ (r >> t.a)) & 1u;
  if (t.b != 0) f ^= ((r >> t.b) ^ (r >> t.c)) & 1u;
  return (r >> 1) | (f << (order - 1));
}
// The register's start state: only bit n - 1 set.
inline std::uint32_t MlsStartState(int order) {
  return 1u << (order - 1);
}

// Writes the N - 1 chips, each repeated b times: +17110 for a register bit 0 of 0, -17110
// for 1, starting with the start state. `buffer` must hold (N - 1) * b samples.
void GenerateSequence(int n_size, std::span<std::int16_t> buffer, int b);

}  // namespace vorn
