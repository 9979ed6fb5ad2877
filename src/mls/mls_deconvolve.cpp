#include "mls/mls_deconvolve.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "mls/mls_sequence.h"

namespace vorn {
namespace {

// Register state s_i holds the chips i..i+n-1 as bits 0..n-1 (the register shifts toward
// bit 0). Chip i + j is therefore a fixed parity a_j . s_i of the state, with a_j = e_j for
// j < n and a_{j+n} = a_j ^ a_{j+A} ^ a_{j+B} ^ a_{j+C} from the feedback. The correlation at
// lag k uses chip i - k = chip i + (L - k), so it is the Hadamard transform of the capture
// (placed at index s_i) read at index a_{L-k}.
std::unique_ptr<MlsHadamardOrder> Build(int order) {
  auto h = std::make_unique<MlsHadamardOrder>();
  h->order = order;
  const std::uint32_t L = (1u << order) - 1;
  const MlsTaps t = MlsTapsFor(order);
  h->input.resize(L);
  std::uint32_t r = MlsStartState(order);
  for (std::uint32_t i = 0; i < L; ++i) {
    h->input[i] = r;
    r = MlsStep(r, order, t);
  }
  std::vector<std::uint32_t> a(L + order);
  for (int j = 0; j < order; ++j) a[j] = 1u << j;
  for (std::uint32_t j = 0; j + order < a.size(); ++j) {
    std::uint32_t v = a[j] ^ a[j + t.a];
    if (t.b != 0) v ^= a[j + t.b] ^ a[j + t.c];
    a[j + order] = v;
  }
  h->output.resize(L);
  for (std::uint32_t k = 0; k < L; ++k) h->output[k] = a[(L - k) % L];
  return h;
}

}  // namespace

const MlsHadamardOrder& HadamardOrderFor(int order) {
  if (order < 3 || order > 17) throw std::invalid_argument("no Hadamard order for this size");
  static std::mutex mu;
  static std::array<std::unique_ptr<MlsHadamardOrder>, 18> cache;
  std::lock_guard<std::mutex> lock(mu);
  if (!cache[order]) cache[order] = Build(order);
  return *cache[order];
}

void DeconvolveMls(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                   std::span<float> impulse) {
  const int order = MlsOrder(n_size);
  if (order == 0) throw std::invalid_argument("DeconvolveMls: not an MLS size");
  const std::size_t n = static_cast<std::size_t>(n_size);
  const std::size_t L = n - 1;
  if (captured.size() < L || impulse.size() < n)
    throw std::invalid_argument("DeconvolveMls: arrays shorter than the sequence");
  if (!(chip_amplitude > 0.0)) throw std::invalid_argument("DeconvolveMls: amplitude <= 0");
  const MlsHadamardOrder& perm = HadamardOrderFor(order);

  // All stages but the last run in 32 bits: with inputs limited to +-32767, n - 1 stages
  // stay below 2^31. The last stage is folded into the read-out in 64 bits.
  std::vector<std::int32_t> x(n, 0);
  for (std::size_t i = 0; i < L; ++i) {
    std::int32_t v = captured[i];
    if (v < -32767) v = -32767;
    x[perm.input[i]] = v;
  }
  const std::size_t half = n / 2;
  for (std::size_t len = 1; len < half; len <<= 1) {
    for (std::size_t base = 0; base < n; base += 2 * len) {
      std::int32_t* p = x.data() + base;
      std::int32_t* q = p + len;
      for (std::size_t j = 0; j < len; ++j) {
        const std::int32_t u = p[j], w = q[j];
        p[j] = u + w;
        q[j] = u - w;
      }
    }
  }
  auto full = [&](std::uint32_t v) -> std::int64_t {
    return v < half ? std::int64_t{x[v]} + x[v + half] : std::int64_t{x[v - half]} - x[v];
  };
  // The sequence holds one more -1 chip than +1 chips, so the sum of the capture (the
  // transform at index 0) carries the DC term that the correlation leaves behind.
  const std::int64_t sum = full(0);
  const double scale = kUnitPulse / chip_amplitude / static_cast<double>(n);
  std::vector<float> period(L);
  for (std::size_t k = 0; k < L; ++k)
    period[k] = static_cast<float>(static_cast<double>(full(perm.output[k]) - sum) * scale);
  PlacePeriod(period, kMlsLeadRoom, impulse.first(n));
}

void PlacePeriod(std::span<const float> period, int lead, std::span<float> impulse) {
  const std::size_t L = period.size();
  if (impulse.size() != L + 1) throw std::invalid_argument("PlacePeriod: N must be period + 1");
  const std::size_t r = std::min<std::size_t>(static_cast<std::size_t>(std::max(lead, 0)), L);
  const std::size_t head = L - r;
  std::copy(period.begin(), period.begin() + head, impulse.begin());
  impulse[head] = 0.0f;
  std::copy(period.begin() + head, period.end(), impulse.begin() + head + 1);
}

}  // namespace vorn
