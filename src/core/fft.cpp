#include "core/fft.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/fft_passes.h"

namespace vorn {

namespace {

bool IsPowerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// Below this size the plain loop is as fast as the passes and needs no scratch.
constexpr int kFastMinSize = 64;
// Sizes that run radix-8 passes on the 16-lane path (the first such pass needs at least
// 16 butterfly columns, so N >= 128 in any case).
constexpr int kRadix8MinSize = 2048;
constexpr int kRadix8MaxSize = 16384;
// Room for the offsets of the scratch arrays (singles).
constexpr std::size_t kScratchPad = 64;

using detail::FftPath;

bool CpuHasAvx2() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool CpuHasAvx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return CpuHasAvx2() && __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

FftPath DetectPath() {
#if defined(__x86_64__)
  if (CpuHasAvx512()) return FftPath::kAvx512;
  return CpuHasAvx2() ? FftPath::kAvx2 : FftPath::kSse2;
#else
  return FftPath::kReference;
#endif
}

const FftPath kPath = DetectPath();

struct AlignedFree {
  void operator()(float* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<float[], AlignedFree>;

AlignedBuffer AllocateFloats(std::size_t n) {
  const std::size_t bytes = ((n * sizeof(float) + 63) / 64) * 64;
  float* p = static_cast<float*>(std::aligned_alloc(64, bytes ? bytes : 64));
  if (!p) throw std::bad_alloc();
  return AlignedBuffer(p);
}

// The per-pass twiddles of one size, copied from the caller's tables. Rebuilt when the
// caller passes other tables: other arrays, or the same arrays with other contents (checked
// at a few entries spread over the table).
struct FastPlan {
  int N = 0;
  const float* srcSin = nullptr;
  const float* srcCos = nullptr;
  std::array<float, 6> probe{};
  AlignedBuffer tw;
  detail::FftPassList passes;
};

std::array<float, 6> Probe(int N, const float* SinTable, const float* CosTable) {
  const int h = N / 2;
  return {SinTable[1], SinTable[h / 2], SinTable[h - 1],
          CosTable[1], CosTable[h / 3], CosTable[h - 1]};
}

// The radices of the passes for size N: radix 8 where the path has the registers for it,
// else radix 4, with one radix-4 or radix-2 pass closing an order that does not divide.
std::vector<int> PassRadices(int N, bool radix8) {
  int order = std::countr_zero(static_cast<unsigned>(N));
  std::vector<int> radices;
  const int big = radix8 ? 3 : 2;
  while (order >= big) {
    radices.push_back(1 << big);
    order -= big;
  }
  if (order > 0) radices.push_back(1 << order);
  return radices;
}

void BuildPlan(FastPlan& plan, int N, bool radix8, const float* SinTable, const float* CosTable) {
  plan.N = N;
  plan.srcSin = SinTable;
  plan.srcCos = CosTable;
  plan.probe = Probe(N, SinTable, CosTable);
  const std::vector<int> radices = PassRadices(N, radix8);

  // Twiddle storage: 14 arrays of n/8 per radix-8 pass, 6 of n/4 per radix-4 pass, 2 of n/2
  // per radix-2 pass, each followed by the pad.
  std::size_t total = 0;
  for (int n = N, k = 0; k < static_cast<int>(radices.size()); n /= radices[k], ++k) {
    const std::size_t r = static_cast<std::size_t>(radices[k]);
    total += (r == 8   ? 14
              : r == 4 ? 6
                       : 2) *
             (static_cast<std::size_t>(n) / r + detail::kTwiddlePad);
  }
  plan.tw = AllocateFloats(total);

  float* out = plan.tw.get();
  detail::FftPassList& list = plan.passes;
  list.count = static_cast<int>(radices.size());
  int n = N;
  int s = 1;
  for (int k = 0; k < list.count; ++k) {
    detail::FftPass& ps = list.pass[k];
    ps.n = n;
    ps.s = s;
    ps.tw = out;
    ps.radix = radices[k];
    ps.inPlace = false;
    const int step = N / n;  // table index of w_n^1
    auto put = [&](int array, int count, int p, int index) {
      const int stride = count + detail::kTwiddlePad;
      out[2 * array * stride + p] = CosTable[index];
      out[(2 * array + 1) * stride + p] = SinTable[index];
    };
    if (ps.radix == 8) {
      const int n8 = n / 8;
      for (int p = 0; p < n8; ++p) {
        for (int j = 0; j < 4; ++j) put(j, n8, p, (p + j * n8) * step);
        for (int j = 0; j < 2; ++j) put(4 + j, n8, p, 2 * (p + j * n8) * step);
        put(6, n8, p, 4 * p * step);
      }
      out += 14 * (n8 + detail::kTwiddlePad);
    } else if (ps.radix == 4) {
      const int n4 = n / 4;
      for (int p = 0; p < n4; ++p) {
        put(0, n4, p, p * step);
        put(1, n4, p, (p + n4) * step);
        put(2, n4, p, 2 * p * step);
      }
      out += 6 * (n4 + detail::kTwiddlePad);
    } else {
      const int n2 = n / 2;
      for (int p = 0; p < n2; ++p) put(0, n2, p, p * step);
      out += 2 * (n2 + detail::kTwiddlePad);
    }
    n /= ps.radix;
    s *= ps.radix;
  }
  // Passes alternate between the caller's arrays and the scratch; the last pass (a single
  // butterfly column, which reads and writes the same positions) runs in place when that
  // makes the result land in the caller's arrays.
  if (list.count % 2 != 0) list.pass[list.count - 1].inPlace = true;
}

struct FastState {
  std::array<std::array<FastPlan, 18>, 2> plans;  // radix-4 and radix-8 pass lists
  AlignedBuffer scratch;
  std::size_t scratchFloats = 0;
};

FastState& ThreadState() {
  thread_local FastState state;
  return state;
}

bool RunFast(FftPath path, int N, float* Re, float* Im, const float* SinTable,
             const float* CosTable) {
  if (path == FftPath::kReference || N < kFastMinSize || N > kMaxTransformSize || !IsPowerOfTwo(N))
    return false;
  FastState& st = ThreadState();
  // Radix-8 passes pay off while the data stay in the inner caches; for larger sizes the
  // fourteen twiddle and sixteen data streams of a radix-8 pass cost more than the pass
  // they save (measured on the benchmark), so those sizes run radix-4 passes.
  const bool radix8 = path == FftPath::kAvx512 && N >= kRadix8MinSize && N <= kRadix8MaxSize;
  FastPlan& plan = st.plans[radix8 ? 1 : 0][std::countr_zero(static_cast<unsigned>(N))];
  if (plan.N != N || plan.srcSin != SinTable || plan.srcCos != CosTable ||
      plan.probe != Probe(N, SinTable, CosTable)) {
    BuildPlan(plan, N, radix8, SinTable, CosTable);
  }
  // The two scratch arrays start at different offsets within a page, so the power-of-two
  // strides of the passes do not send the real and imaginary streams into the same cache
  // sets.
  const std::size_t need = 2 * static_cast<std::size_t>(N) + kScratchPad;
  if (st.scratchFloats < need) {
    st.scratch = AllocateFloats(need);
    st.scratchFloats = need;
  }
  float* sre = st.scratch.get() + 16;
  float* sim = sre + N + 32;
#if defined(__x86_64__)
  if (path == FftPath::kAvx512) {
    detail::RunFftPassesAvx512(plan.passes, Re, Im, sre, sim);
  } else if (path == FftPath::kAvx2) {
    detail::RunFftPassesAvx2(plan.passes, Re, Im, sre, sim);
  } else {
    detail::RunFftPassesSse2(plan.passes, Re, Im, sre, sim);
  }
  return true;
#else
  (void)sre;
  (void)sim;
  return false;
#endif
}

}  // namespace

void BitReverse(int N, float* Re, float* Im) {
  int j = 0;
  for (int i = 0; i <= N - 2; ++i) {
    if (i < j) {
      std::swap(Re[i], Re[j]);
      std::swap(Im[i], Im[j]);
    }
    int k = N / 2;
    while (k >= 1 && k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

void FFTReference(int N, float* Re, float* Im, const float* SinTable, const float* CosTable) {
  for (int span = N; span >= 2; span /= 2) {
    const int half = span / 2;
    const int step = N / span;
    for (int j = 0; j < half; ++j) {
      const double c = CosTable[j * step];
      const double s = SinTable[j * step];
      for (int idx = j; idx < N; idx += span) {
        const int idx2 = idx + half;
        const float a = Re[idx], b = Im[idx], a2 = Re[idx2], b2 = Im[idx2];
        Re[idx] = a + a2;
        Im[idx] = b + b2;
        const float h = a - a2;
        const float m = b - b2;
        // The products of singles are exact in double; the sum rounds once to single.
        Re[idx2] = static_cast<float>(c * h + s * m);
        Im[idx2] = static_cast<float>(c * m - h * s);
      }
    }
  }
  BitReverse(N, Re, Im);
}

void FFT(int N, float* Re, float* Im, const float* SinTable, const float* CosTable) {
  if (!RunFast(kPath, N, Re, Im, SinTable, CosTable)) FFTReference(N, Re, Im, SinTable, CosTable);
}

namespace detail {

FftPath PreferredFftPath() {
  return kPath;
}

bool FftPathAvailable(FftPath path) {
  switch (path) {
    case FftPath::kReference:
      return true;
    case FftPath::kSse2:
      return kPath != FftPath::kReference;
    case FftPath::kAvx2:
      return kPath == FftPath::kAvx2 || kPath == FftPath::kAvx512;
    case FftPath::kAvx512:
      return kPath == FftPath::kAvx512;
  }
  return false;
}

void FFTVia(FftPath path, int N, float* Re, float* Im, const float* SinTable,
            const float* CosTable) {
  if (!FftPathAvailable(path) || !RunFast(path, N, Re, Im, SinTable, CosTable))
    FFTReference(N, Re, Im, SinTable, CosTable);
}

}  // namespace detail

void InverseFFT(int N, float* Re, float* Im, const float* SinTable, const float* CosTable) {
  for (int i = 0; i < N; ++i) Im[i] = -Im[i];
  FFT(N, Re, Im, SinTable, CosTable);
}

}  // namespace vorn
