#include "core/fft.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/fft_passes.h"

namespace vorn {

namespace {

bool IsPowerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// Below this size the plain loop is as fast as the passes and needs no scratch.
constexpr int kFastMinSize = 64;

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
  return AlignedBuffer(static_cast<float*>(std::aligned_alloc(64, bytes ? bytes : 64)));
}

// The per-pass twiddles of one size, copied from the caller's tables. Rebuilt when the
// caller passes other tables (different arrays, or the same arrays with other contents).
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

void BuildPlan(FastPlan& plan, int N, const float* SinTable, const float* CosTable) {
  plan.N = N;
  plan.srcSin = SinTable;
  plan.srcCos = CosTable;
  plan.probe = Probe(N, SinTable, CosTable);
  const int order = std::countr_zero(static_cast<unsigned>(N));
  const int radix4Passes = order / 2;
  const bool lastRadix2 = (order % 2) != 0;
  const int count = radix4Passes + (lastRadix2 ? 1 : 0);

  // Twiddle storage: 6 * n/4 per radix-4 pass, 2 for the closing radix-2 stage.
  std::size_t total = lastRadix2 ? 2 : 0;
  for (int n = N, k = 0; k < radix4Passes; ++k, n /= 4)
    total += 6 * static_cast<std::size_t>(n / 4);
  plan.tw = AllocateFloats(total);

  float* out = plan.tw.get();
  detail::FftPassList& list = plan.passes;
  list.count = count;
  int n = N;
  int s = 1;
  for (int k = 0; k < count; ++k) {
    detail::FftPass& ps = list.pass[k];
    ps.n = n;
    ps.s = s;
    ps.tw = out;
    const int step = N / n;  // table index of w_n^1
    if (k < radix4Passes) {
      ps.radix = 4;
      const int n4 = n / 4;
      for (int p = 0; p < n4; ++p) {
        out[p] = CosTable[p * step];
        out[n4 + p] = SinTable[p * step];
        out[2 * n4 + p] = CosTable[(p + n4) * step];
        out[3 * n4 + p] = SinTable[(p + n4) * step];
        out[4 * n4 + p] = CosTable[2 * p * step];
        out[5 * n4 + p] = SinTable[2 * p * step];
      }
      out += 6 * n4;
      n /= 4;
      s *= 4;
    } else {
      ps.radix = 2;  // n == 2: the single twiddle w_2^0
      out[0] = CosTable[0];
      out[1] = SinTable[0];
      out += 2;
      n /= 2;
      s *= 2;
    }
  }
  // Passes alternate between the caller's arrays and the scratch; the last pass (n of 4
  // or 2, where every butterfly reads and writes the same positions) runs in place when
  // that makes the result land in the caller's arrays.
  for (int k = 0; k < count; ++k) list.pass[k].inPlace = false;
  if (count % 2 != 0) list.pass[count - 1].inPlace = true;
}

struct FastState {
  std::array<FastPlan, 18> plans;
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
  FastPlan& plan = st.plans[std::countr_zero(static_cast<unsigned>(N))];
  if (plan.N != N || plan.srcSin != SinTable || plan.srcCos != CosTable ||
      plan.probe != Probe(N, SinTable, CosTable)) {
    BuildPlan(plan, N, SinTable, CosTable);
  }
  if (st.scratchFloats < 2 * static_cast<std::size_t>(N)) {
    st.scratch = AllocateFloats(2 * static_cast<std::size_t>(N));
    st.scratchFloats = 2 * static_cast<std::size_t>(N);
  }
  float* sre = st.scratch.get();
  float* sim = sre + N;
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
