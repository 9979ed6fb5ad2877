// The transform's passes with 16-lane AVX-512 vectors, chosen at run time on processors
// that have AVX-512F. Nothing from a shared header is instantiated after the target
// switch, so no AVX-512 code can leak into functions the other paths call.

#include "core/fft_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma")
// GCC 12's AVX-512 shuffle intrinsics start from an undefined vector, which trips
// -Wmaybe-uninitialized inside the compiler's own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

struct Avx512 {
  using V = __m512;
  static constexpr int L = 16;
  static V Load(const float* p) { return _mm512_loadu_ps(p); }
  static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
  static V Set1(float x) { return _mm512_set1_ps(x); }
  static V Add(V a, V b) { return _mm512_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
  static void Rot(V h, V m, V c, V s, V& re, V& im) {
    re = _mm512_fmadd_ps(c, h, _mm512_mul_ps(s, m));
    im = _mm512_fmsub_ps(c, m, _mm512_mul_ps(h, s));
  }
  static void Radix4Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
                           float* zr, float* zi);
};

}  // namespace

#include "core/fft_kernels.inc"

namespace {

using V = __m512;

// out[i] = (r0.block i, r1.block i, r2.block i, r3.block i): a 4x4 transpose of 128-bit
// blocks, stored as 64 consecutive singles.
inline void StoreBlockTransposed(float* out, V r0, V r1, V r2, V r3) {
  const V v0 = _mm512_shuffle_f32x4(r0, r1, 0x44);
  const V v1 = _mm512_shuffle_f32x4(r0, r1, 0xEE);
  const V v2 = _mm512_shuffle_f32x4(r2, r3, 0x44);
  const V v3 = _mm512_shuffle_f32x4(r2, r3, 0xEE);
  _mm512_storeu_ps(out, _mm512_shuffle_f32x4(v0, v2, 0x88));
  _mm512_storeu_ps(out + 16, _mm512_shuffle_f32x4(v0, v2, 0xDD));
  _mm512_storeu_ps(out + 32, _mm512_shuffle_f32x4(v1, v3, 0x88));
  _mm512_storeu_ps(out + 48, _mm512_shuffle_f32x4(v1, v3, 0xDD));
}

// Lane p of r0..r3 goes to out[4p + k]: the four outputs of each p are neighbours.
inline void StoreInterleaved4(float* out, V r0, V r1, V r2, V r3) {
  const V t0 = _mm512_unpacklo_ps(r0, r1);
  const V t1 = _mm512_unpackhi_ps(r0, r1);
  const V t2 = _mm512_unpacklo_ps(r2, r3);
  const V t3 = _mm512_unpackhi_ps(r2, r3);
  StoreBlockTransposed(out, _mm512_shuffle_ps(t0, t2, 0x44), _mm512_shuffle_ps(t0, t2, 0xEE),
                       _mm512_shuffle_ps(t1, t3, 0x44), _mm512_shuffle_ps(t1, t3, 0xEE));
}

void Stride1(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  const int n4 = n / 4;
  for (int p = 0; p < n4; p += 16) {
    V x0r = Avx512::Load(xr + p), x0i = Avx512::Load(xi + p);
    V x1r = Avx512::Load(xr + n4 + p), x1i = Avx512::Load(xi + n4 + p);
    V x2r = Avx512::Load(xr + 2 * n4 + p), x2i = Avx512::Load(xi + 2 * n4 + p);
    V x3r = Avx512::Load(xr + 3 * n4 + p), x3i = Avx512::Load(xi + 3 * n4 + p);
    Butterfly4<Avx512>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, Avx512::Load(tw + p),
                       Avx512::Load(tw + n4 + p), Avx512::Load(tw + 2 * n4 + p),
                       Avx512::Load(tw + 3 * n4 + p), Avx512::Load(tw + 4 * n4 + p),
                       Avx512::Load(tw + 5 * n4 + p));
    StoreInterleaved4(zr + 4 * p, x0r, x1r, x2r, x3r);
    StoreInterleaved4(zi + 4 * p, x0i, x1i, x2i, x3i);
  }
}

// Four twiddles, each repeated over one 128-bit block: the lanes of p ... p + 3.
inline V QuadBroadcast(const float* t) {
  const __m512i idx = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  return _mm512_permutexvar_ps(idx, _mm512_castps128_ps512(_mm_loadu_ps(t)));
}

// Stride 4: one vector holds the four sub-transforms of p ... p + 3.
void Stride4(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  const int n4 = n / 4;
  const long q4 = 4L * n4;
  for (int p = 0; p < n4; p += 4) {
    const float* ar = xr + 4 * p;
    const float* ai = xi + 4 * p;
    V x0r = Avx512::Load(ar), x0i = Avx512::Load(ai);
    V x1r = Avx512::Load(ar + q4), x1i = Avx512::Load(ai + q4);
    V x2r = Avx512::Load(ar + 2 * q4), x2i = Avx512::Load(ai + 2 * q4);
    V x3r = Avx512::Load(ar + 3 * q4), x3i = Avx512::Load(ai + 3 * q4);
    Butterfly4<Avx512>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, QuadBroadcast(tw + p),
                       QuadBroadcast(tw + n4 + p), QuadBroadcast(tw + 2 * n4 + p),
                       QuadBroadcast(tw + 3 * n4 + p), QuadBroadcast(tw + 4 * n4 + p),
                       QuadBroadcast(tw + 5 * n4 + p));
    StoreBlockTransposed(zr + 16 * p, x0r, x1r, x2r, x3r);
    StoreBlockTransposed(zi + 16 * p, x0i, x1i, x2i, x3i);
  }
}

void Avx512::Radix4Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
                          float* zr, float* zi) {
  if (s == 1) {
    Stride1(n, tw, xr, xi, zr, zi);
  } else {
    Stride4(n, tw, xr, xi, zr, zi);
  }
}

}  // namespace

namespace vorn::detail {

void RunFftPassesAvx512(const FftPassList& list, float* re, float* im, float* sre, float* sim) {
  RunPasses<Avx512>(list, re, im, sre, sim);
}

}  // namespace vorn::detail

#pragma GCC diagnostic pop
#pragma GCC pop_options

#endif
