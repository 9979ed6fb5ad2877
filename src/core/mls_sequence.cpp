/*
 * Maps measurement sizes to register orders and tap sets, then steps the register from its start
 * state to write the held chips.
 */
#include "core/mls_sequence.h"

#include <stdexcept>

namespace vorn {

bool IsMlsSize(long n) {
  return MlsOrder(n) != 0;
}

int MlsOrder(long n) {
  for (int order = 12; order <= 17; ++order)
    if (n == (1L << order)) return order;
  return 0;
}

MlsTaps MlsTapsFor(int order) {
  static constexpr MlsTaps kTaps[18] = {
      {},        {},        {},          {1, 0, 0}, {1, 0, 0}, {2, 0, 0},
      {1, 0, 0}, {1, 0, 0}, {1, 5, 6},   {4, 0, 0}, {3, 0, 0}, {2, 0, 0},
      {3, 4, 7}, {1, 3, 4}, {1, 11, 12}, {1, 0, 0}, {2, 3, 5}, {3, 0, 0},
  };
  // Orders 0..2 have no entry and throw; GenerateSequence only asks for 12..17.
  if (order < 3 || order > 17) throw std::invalid_argument("no MLS taps for this order");
  return kTaps[order];
}

void GenerateSequence(int n_size, std::span<std::int16_t> buffer, int b) {
  const int order = MlsOrder(n_size);
  if (order == 0 || b < 1) throw std::invalid_argument("GenerateSequence: bad size or hold");
  const std::size_t chips = static_cast<std::size_t>(n_size) - 1;
  if (buffer.size() < chips * static_cast<std::size_t>(b))
    throw std::invalid_argument("GenerateSequence: buffer too short");
  const MlsTaps taps = MlsTapsFor(order);
  std::uint32_t r = MlsStartState(order);
  std::int16_t* out = buffer.data();
  // The first chip uses the start state unstepped, so N - 1 chips need N - 2 steps; N = 4096 and b
  // = 2 write 8190 samples and leave any further buffer untouched.
  for (std::size_t i = 0; i < chips; ++i) {
    if (i > 0) r = MlsStep(r, order, taps);
    const std::int16_t v = (r & 1u) ? -kMlsAmplitude : kMlsAmplitude;
    for (int k = 0; k < b; ++k) *out++ = v;
  }
}

}  // namespace vorn
