// The transform's passes with 8-lane AVX2/FMA vectors, chosen at run time on processors
// that have them. Nothing from a shared header is instantiated after the target switch,
// so no AVX code can leak into functions the baseline path calls.

#include "core/fft_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
// Clang (the fuzzing build) takes the target per function.
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace {

struct Avx2 {
  using V = __m256;
  static constexpr int L = 8;
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V Set1(float x) { return _mm256_set1_ps(x); }
  static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static void Rot(V h, V m, V c, V s, V& re, V& im) {
    re = _mm256_fmadd_ps(c, h, _mm256_mul_ps(s, m));
    im = _mm256_fmsub_ps(c, m, _mm256_mul_ps(h, s));
  }
  static void Radix4Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
                           float* zr, float* zi);
};

}  // namespace

#include "core/fft_kernels.inc"

namespace {

// Stride 1: vectors run along p (8 values of p); the four outputs of each p are
// neighbours in memory, so the four result vectors are transposed before storing.
inline void StoreInterleaved4(float* out, __m256 r0, __m256 r1, __m256 r2, __m256 r3) {
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
  const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
  const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
  const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
  const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
  const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  _mm256_storeu_ps(out, _mm256_permute2f128_ps(u0, u1, 0x20));
  _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
  _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
  _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
}

void Stride1(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  using V = __m256;
  const int n4 = n / 4;
  const int t4 = n4 + vorn::detail::kTwiddlePad;  // twiddle array stride
  for (int p = 0; p < n4; p += 8) {
    V x0r = Avx2::Load(xr + p), x0i = Avx2::Load(xi + p);
    V x1r = Avx2::Load(xr + n4 + p), x1i = Avx2::Load(xi + n4 + p);
    V x2r = Avx2::Load(xr + 2 * n4 + p), x2i = Avx2::Load(xi + 2 * n4 + p);
    V x3r = Avx2::Load(xr + 3 * n4 + p), x3i = Avx2::Load(xi + 3 * n4 + p);
    Butterfly4<Avx2>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, Avx2::Load(tw + p),
                     Avx2::Load(tw + t4 + p), Avx2::Load(tw + 2 * t4 + p),
                     Avx2::Load(tw + 3 * t4 + p), Avx2::Load(tw + 4 * t4 + p),
                     Avx2::Load(tw + 5 * t4 + p));
    StoreInterleaved4(zr + 4 * p, x0r, x1r, x2r, x3r);
    StoreInterleaved4(zi + 4 * p, x0i, x1i, x2i, x3i);
  }
}

// Two twiddles, each repeated over one 128-bit half: lanes of p and p + 1.
inline __m256 PairBroadcast(const float* t) {
  const __m256 two =
      _mm256_castps128_ps256(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t))));
  return _mm256_permutevar8x32_ps(two, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
}

// Stride 4: one vector holds the four sub-transforms of p and of p + 1.
void Stride4(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  using V = __m256;
  const int n4 = n / 4;
  const int t4 = n4 + vorn::detail::kTwiddlePad;  // twiddle array stride
  const long q4 = 4L * n4;
  for (int p = 0; p < n4; p += 2) {
    const float* ar = xr + 4 * p;
    const float* ai = xi + 4 * p;
    V x0r = Avx2::Load(ar), x0i = Avx2::Load(ai);
    V x1r = Avx2::Load(ar + q4), x1i = Avx2::Load(ai + q4);
    V x2r = Avx2::Load(ar + 2 * q4), x2i = Avx2::Load(ai + 2 * q4);
    V x3r = Avx2::Load(ar + 3 * q4), x3i = Avx2::Load(ai + 3 * q4);
    Butterfly4<Avx2>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, PairBroadcast(tw + p),
                     PairBroadcast(tw + t4 + p), PairBroadcast(tw + 2 * t4 + p),
                     PairBroadcast(tw + 3 * t4 + p), PairBroadcast(tw + 4 * t4 + p),
                     PairBroadcast(tw + 5 * t4 + p));
    float* orr = zr + 16 * p;
    float* oi = zi + 16 * p;
    _mm256_storeu_ps(orr, _mm256_permute2f128_ps(x0r, x1r, 0x20));
    _mm256_storeu_ps(orr + 8, _mm256_permute2f128_ps(x2r, x3r, 0x20));
    _mm256_storeu_ps(orr + 16, _mm256_permute2f128_ps(x0r, x1r, 0x31));
    _mm256_storeu_ps(orr + 24, _mm256_permute2f128_ps(x2r, x3r, 0x31));
    _mm256_storeu_ps(oi, _mm256_permute2f128_ps(x0i, x1i, 0x20));
    _mm256_storeu_ps(oi + 8, _mm256_permute2f128_ps(x2i, x3i, 0x20));
    _mm256_storeu_ps(oi + 16, _mm256_permute2f128_ps(x0i, x1i, 0x31));
    _mm256_storeu_ps(oi + 24, _mm256_permute2f128_ps(x2i, x3i, 0x31));
  }
}

void Avx2::Radix4Narrow(int n, int s, const float* tw, const float* xr, const float* xi, float* zr,
                        float* zi) {
  if (s == 1) {
    Stride1(n, tw, xr, xi, zr, zi);
  } else {
    Stride4(n, tw, xr, xi, zr, zi);
  }
}

}  // namespace

namespace vorn::detail {

void RunFftPassesAvx2(const FftPassList& list, float* re, float* im, float* sre, float* sim) {
  RunPasses<Avx2>(list, re, im, sre, sim);
}

}  // namespace vorn::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
