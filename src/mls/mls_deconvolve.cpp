#include "mls/mls_deconvolve.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/mls_sequence.h"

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
  h->source.assign(L + 1, 0);
  for (std::uint32_t i = 0; i < L; ++i) h->source[h->input[i]] = i;
  std::vector<std::uint32_t> a(L + order);
  for (int j = 0; j < order; ++j) a[j] = 1u << j;
  for (std::uint32_t j = 0; j + order < a.size(); ++j) {
    std::uint32_t v = a[j] ^ a[j + t.a];
    if (t.b != 0) v ^= a[j + t.b] ^ a[j + t.c];
    a[j + order] = v;
  }
  h->output.resize(L);
  for (std::uint32_t k = 0; k < L; ++k) h->output[k] = a[(L - k) % L];
  const std::uint32_t head = L - static_cast<std::uint32_t>(std::min<int>(kMlsLeadRoom, L));
  h->slot.assign(L + 1, head);
  for (std::uint32_t k = 0; k < L; ++k) h->slot[h->output[k]] = k < head ? k : k + 1;
  for (std::uint32_t i = 0; i + 1 < L; i += 2) {
    h->pairs.push_back(std::uint64_t{h->input[i]} | (std::uint64_t{h->input[i + 1]} << 20) |
                       (std::uint64_t{i} << 40));
  }
  std::sort(h->pairs.begin(), h->pairs.end(),
            [](std::uint64_t p, std::uint64_t q) { return (p & 0xFFFFF) < (q & 0xFFFFF); });
  return h;
}

// Gathers count values x[g] = cap[src[g]] (limited to +-32767) and runs the butterflies
// of spans 1, 2 and 4 on each group of eight.
void GatherFirstStagesScalar(std::int32_t* x, std::size_t count, const std::int16_t* cap,
                             const std::uint32_t* src) {
  for (std::size_t g = 0; g < count; g += 8) {
    std::int32_t w[8];
    for (int t = 0; t < 8; ++t) w[t] = std::max<std::int32_t>(cap[src[g + t]], -32767);
    const std::int32_t a0 = w[0] + w[1], a1 = w[0] - w[1], a2 = w[2] + w[3], a3 = w[2] - w[3];
    const std::int32_t a4 = w[4] + w[5], a5 = w[4] - w[5], a6 = w[6] + w[7], a7 = w[6] - w[7];
    const std::int32_t b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
    const std::int32_t b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
    std::int32_t* v = x + g;
    v[0] = b0 + b4, v[1] = b1 + b5, v[2] = b2 + b6, v[3] = b3 + b7;
    v[4] = b0 - b4, v[5] = b1 - b5, v[6] = b2 - b6, v[7] = b3 - b7;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with the eight values in one register: each span is a swap within the register,
// a sum and a difference, and a blend that keeps the sum in the lower and the difference
// in the upper element of each pair.
__attribute__((target("avx2"))) void GatherFirstStagesAvx2(std::int32_t* x, std::size_t count,
                                                           const std::int16_t* cap,
                                                           const std::uint32_t* src) {
  const __m256i floor = _mm256_set1_epi32(-32767);
  for (std::size_t g = 0; g < count; g += 8) {
    const std::uint32_t* s8 = src + g;
    __m256i v = _mm256_setr_epi32(cap[s8[0]], cap[s8[1]], cap[s8[2]], cap[s8[3]], cap[s8[4]],
                                  cap[s8[5]], cap[s8[6]], cap[s8[7]]);
    v = _mm256_max_epi32(v, floor);
    __m256i t = _mm256_shuffle_epi32(v, 0xB1);
    v = _mm256_blend_epi32(_mm256_add_epi32(v, t), _mm256_sub_epi32(t, v), 0xAA);
    t = _mm256_shuffle_epi32(v, 0x4E);
    v = _mm256_blend_epi32(_mm256_add_epi32(v, t), _mm256_sub_epi32(t, v), 0xCC);
    t = _mm256_permute2x128_si256(v, v, 0x01);
    v = _mm256_blend_epi32(_mm256_add_epi32(v, t), _mm256_sub_epi32(t, v), 0xF0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + g), v);
  }
}
#endif

using GatherFn = void (*)(std::int32_t*, std::size_t, const std::int16_t*, const std::uint32_t*);
GatherFn GatherFirstStages() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const GatherFn fn =
      __builtin_cpu_supports("avx2") ? GatherFirstStagesAvx2 : GatherFirstStagesScalar;
  return fn;
#else
  return GatherFirstStagesScalar;
#endif
}

// Walsh-Hadamard butterflies of spans 1, 2, ..., last_len / 2 (all stages below span
// last_len) over the n values x[u] = cap[source[u]] (limited to +-32767), gathered on the
// way in. The small spans run block by block while the block sits in the first-level
// cache; the first three are done together on groups of eight as they are gathered.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void WalshHadamardStages(std::int32_t* x, std::size_t n, std::size_t last_len,
                         const std::int16_t* cap, const std::uint32_t* source) {
  auto stage = [](std::int32_t* p, std::size_t count, std::size_t len) {
    for (std::size_t base = 0; base < count; base += 2 * len) {
      std::int32_t* a = p + base;
      std::int32_t* b = a + len;
      for (std::size_t j = 0; j < len; ++j) {
        const std::int32_t u = a[j], w = b[j];
        a[j] = u + w;
        b[j] = u - w;
      }
    }
  };
  constexpr std::size_t kBlock = 4096;
  const std::size_t block = std::min(kBlock, last_len);
  for (std::size_t start = 0; start < n; start += block) {
    std::int32_t* p = x + start;
    std::size_t len = 1;
    GatherFirstStages()(p, block, cap, source + start);
    len = 8;
    for (; len < block; len <<= 1) stage(p, block, len);
  }
  // Spans beyond the block: two stages per pass over the data where two remain.
  std::size_t len = block;
  for (; 4 * len <= last_len; len <<= 2) {
    for (std::size_t base = 0; base < n; base += 4 * len) {
      std::int32_t* a = x + base;
      std::int32_t* b = a + len;
      std::int32_t* c = b + len;
      std::int32_t* d = c + len;
      for (std::size_t j = 0; j < len; ++j) {
        const std::int32_t p0 = a[j] + b[j], p1 = a[j] - b[j];
        const std::int32_t p2 = c[j] + d[j], p3 = c[j] - d[j];
        a[j] = p0 + p2;
        b[j] = p1 + p3;
        c[j] = p0 - p2;
        d[j] = p1 - p3;
      }
    }
  }
  for (; len < last_len; len <<= 1) stage(x, n, len);
}

// The last butterfly stage in double precision (exact for these sums), less the DC term
// and scaled, each value stored straight into its impulse sample.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void LastStage(const std::int32_t* x, std::size_t half, double sum, double scale,
               const std::uint32_t* slot, float* impulse) {
  for (std::size_t i = 0; i < half; ++i) {
    const double a = x[i], b = x[i + half];
    impulse[slot[i]] = static_cast<float>((a + b - sum) * scale);
    impulse[slot[i + half]] = static_cast<float>((a - b - sum) * scale);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_MLS_AVX512 1
#define VORN_AVX512 __attribute__((target("avx512f,avx512dq")))
#define VORN_AVX512_INLINE __attribute__((target("avx512f,avx512dq"), always_inline)) inline

// The whole gather x[u] = cap[source[u]], unlimited (the vector stages limit the values).
// One 32-bit load fetches samples i and i + 1, whose Hadamard indices are a state and the
// register's next state; the entries are sorted by the first, so the stores stay close
// together. Plain loads beat the vector gather instruction on the processors measured.
void GatherPairs(std::int32_t* x, std::size_t n, const std::int16_t* cap,
                 const MlsHadamardOrder& perm) {
  for (const std::uint64_t e : perm.pairs) {
    std::int32_t two;
    std::memcpy(&two, cap + (e >> 40), sizeof two);
    x[e & 0xFFFFF] = static_cast<std::int16_t>(two & 0xFFFF);
    x[(e >> 20) & 0xFFFFF] = two >> 16;
  }
  x[0] = cap[0];  // index 0, which no state takes (see MlsHadamardOrder::source)
  x[perm.input[n - 2]] = cap[n - 2];  // the period's odd last sample
}

// R butterfly stages over 2^R registers: stage t pairs register m with m + 2^t.
template <int R>
VORN_AVX512_INLINE void Butterflies(__m512i* v) {
#pragma GCC unroll 8
  for (int t = 0; t < R; ++t) {
    const int step = 1 << t;
#pragma GCC unroll 32
    for (int m = 0; m < (1 << R); ++m) {
      if (m & step) continue;
      const __m512i a = v[m], b = v[m + step];
      v[m] = _mm512_add_epi32(a, b);
      v[m + step] = _mm512_sub_epi32(a, b);
    }
  }
}

// Spans 1 to 128 on tiles of 256 values (16 registers): spans 1, 2, 4 and 8 inside each
// register (a swap, a sum and a difference kept by mask), 16 to 128 between registers. The
// values are limited to -32767 on the way in. (The merge forms with a full mask stand for
// the plain ones, whose header code makes GCC 12 warn about an undefined operand.)
VORN_AVX512_INLINE __m512i InRegisterSpan(__m512i w, __m512i t, __mmask16 upper) {
  return _mm512_mask_sub_epi32(_mm512_add_epi32(w, t), upper, t, w);
}

VORN_AVX512 void TileStagesAvx512(std::int32_t* x, std::size_t count) {
  const __m512i floor = _mm512_set1_epi32(-32767);
  constexpr __mmask16 all = 0xFFFF;
  for (std::size_t g = 0; g < count; g += 256) {
    __m512i v[16];
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
      __m512i w = _mm512_mask_max_epi32(floor, all, _mm512_loadu_si512(x + g + 16 * r), floor);
      w = InRegisterSpan(w, _mm512_mask_shuffle_epi32(w, all, w, _MM_PERM_CDAB), 0xAAAA);
      w = InRegisterSpan(w, _mm512_mask_shuffle_epi32(w, all, w, _MM_PERM_BADC), 0xCCCC);
      w = InRegisterSpan(w, _mm512_mask_shuffle_i32x4(w, all, w, w, 0xB1), 0xF0F0);
      v[r] = InRegisterSpan(w, _mm512_mask_shuffle_i32x4(w, all, w, w, 0x4E), 0xFF00);
    }
    Butterflies<4>(v);
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) _mm512_storeu_si512(x + g + 16 * r, v[r]);
  }
}

// R stages of spans s, 2s, ... (s a multiple of 16) with the 2^R values of each butterfly
// group in registers.
template <int R>
VORN_AVX512 void RegisterStagesAvx512(std::int32_t* x, std::size_t count, std::size_t s) {
  for (std::size_t base = 0; base < count; base += s << R)
    for (std::size_t j = 0; j < s; j += 16) {
      __m512i v[1 << R];
#pragma GCC unroll 16
      for (int m = 0; m < (1 << R); ++m) v[m] = _mm512_loadu_si512(x + base + j + m * s);
      Butterflies<R>(v);
#pragma GCC unroll 16
      for (int m = 0; m < (1 << R); ++m) _mm512_storeu_si512(x + base + j + m * s, v[m]);
    }
}

// All stages below span last_len (at least 2048): after the gather, each block of up to
// 4096 values is transformed while it sits in the first-level cache; the larger spans run
// two at a time in streaming passes.
void WalshHadamardStagesAvx512(std::int32_t* x, std::size_t n, std::size_t last_len,
                               const std::int16_t* cap, const MlsHadamardOrder& perm) {
  GatherPairs(x, n, cap, perm);
  const std::size_t block = std::min<std::size_t>(4096, last_len);
  for (std::size_t start = 0; start < n; start += block) {
    TileStagesAvx512(x + start, block);
    if (block == 4096)
      RegisterStagesAvx512<4>(x + start, block, 256);
    else
      RegisterStagesAvx512<3>(x + start, block, 256);
  }
  std::size_t len = block;
  for (; 4 * len <= last_len; len <<= 2) RegisterStagesAvx512<2>(x, n, len);
  if (len < last_len) RegisterStagesAvx512<1>(x, n, len);
}

bool HaveAvx512() {
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  return yes;
}
#undef VORN_AVX512
#undef VORN_AVX512_INLINE
#endif
}  // namespace

void MlsGatherFirstStagesPortable(std::int32_t* x, std::size_t count, const std::int16_t* cap,
                                  const std::uint32_t* src) {
  GatherFirstStagesScalar(x, count, cap, src);
}

bool MlsGatherFirstStagesVector(std::int32_t* x, std::size_t count, const std::int16_t* cap,
                                const std::uint32_t* src) {
  if (GatherFirstStages() == GatherFirstStagesScalar) return false;
  GatherFirstStages()(x, count, cap, src);
  return true;
}

const MlsHadamardOrder& HadamardOrderFor(int order) {
  if (order < 3 || order > 17) throw std::invalid_argument("no Hadamard order for this size");
  static std::mutex mu;
  static std::array<std::unique_ptr<MlsHadamardOrder>, 18> cache;
  std::lock_guard<std::mutex> lock(mu);
  if (!cache[order]) cache[order] = Build(order);
  return *cache[order];
}

namespace {

enum class StageForm { Portable, Vector };

void Deconvolve(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                std::span<float> impulse, [[maybe_unused]] StageForm form) {
  const int order = MlsOrder(n_size);
  if (order == 0) throw std::invalid_argument("DeconvolveMls: not an MLS size");
  const std::size_t n = static_cast<std::size_t>(n_size);
  const std::size_t L = n - 1;
  if (captured.size() < L || impulse.size() < n)
    throw std::invalid_argument("DeconvolveMls: arrays shorter than the sequence");
  if (!(chip_amplitude > 0.0)) throw std::invalid_argument("DeconvolveMls: amplitude <= 0");
  const MlsHadamardOrder& perm = HadamardOrderFor(order);

  // All stages but the last run in 32 bits: with inputs limited to +-32767, n - 1 stages
  // stay below 2^31. The last stage is folded into the read-out in 64 bits. The work
  // buffer is kept per thread: this runs once per measurement pass at up to 128k.
  thread_local std::vector<std::int32_t> x;
  x.resize(n);
  const std::size_t half = n / 2;
#if defined(VORN_MLS_AVX512)
  if (form == StageForm::Vector)
    WalshHadamardStagesAvx512(x.data(), n, half, captured.data(), perm);
  else
#endif
    WalshHadamardStages(x.data(), n, half, captured.data(), perm.source.data());
  // The last stage in double precision (exact for these sums), with the DC term and the
  // scale applied, in one sequential pass. The sequence holds one more -1 chip than +1
  // chips, so the sum of the capture (the transform at index 0) carries the DC term that
  // the correlation leaves behind.
  const double sum = static_cast<double>(x[0]) + static_cast<double>(x[half]);
  const double scale = kUnitPulse / chip_amplitude / static_cast<double>(n);
  LastStage(x.data(), half, sum, scale, perm.slot.data(), impulse.data());
  impulse[L - static_cast<std::size_t>(kMlsLeadRoom)] = 0.0f;  // the gap of the layout
}

bool VectorStagesFor(int n_size) {
#if defined(VORN_MLS_AVX512)
  return HaveAvx512() && n_size >= 4096;
#else
  (void)n_size;
  return false;
#endif
}

}  // namespace

void DeconvolveMls(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                   std::span<float> impulse) {
  Deconvolve(n_size, captured, chip_amplitude, impulse,
             VectorStagesFor(n_size) ? StageForm::Vector : StageForm::Portable);
}

void DeconvolveMlsPortable(int n_size, std::span<const std::int16_t> captured,
                           double chip_amplitude, std::span<float> impulse) {
  Deconvolve(n_size, captured, chip_amplitude, impulse, StageForm::Portable);
}

bool DeconvolveMlsVector(int n_size, std::span<const std::int16_t> captured, double chip_amplitude,
                         std::span<float> impulse) {
  if (!VectorStagesFor(n_size)) return false;
  Deconvolve(n_size, captured, chip_amplitude, impulse, StageForm::Vector);
  return true;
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
