// The transform's passes with 16-lane AVX-512 vectors, chosen at run time on processors
// that have AVX-512F. Nothing from a shared header is instantiated after the target
// switch, so no AVX-512 code can leak into functions the other paths call.

#include "core/fft_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
// Clang (the fuzzing build) takes the target per function.
#pragma clang attribute push(__attribute__((target("avx512f,avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma")
#endif
// GCC 12's AVX-512 shuffle intrinsics start from an undefined vector, which trips
// -Wmaybe-uninitialized inside the compiler's own header.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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
  static void Radix8Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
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
  const int t4 = n4 + vorn::detail::kTwiddlePad;  // twiddle array stride
  for (int p = 0; p < n4; p += 16) {
    V x0r = Avx512::Load(xr + p), x0i = Avx512::Load(xi + p);
    V x1r = Avx512::Load(xr + n4 + p), x1i = Avx512::Load(xi + n4 + p);
    V x2r = Avx512::Load(xr + 2 * n4 + p), x2i = Avx512::Load(xi + 2 * n4 + p);
    V x3r = Avx512::Load(xr + 3 * n4 + p), x3i = Avx512::Load(xi + 3 * n4 + p);
    Butterfly4<Avx512>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, Avx512::Load(tw + p),
                       Avx512::Load(tw + t4 + p), Avx512::Load(tw + 2 * t4 + p),
                       Avx512::Load(tw + 3 * t4 + p), Avx512::Load(tw + 4 * t4 + p),
                       Avx512::Load(tw + 5 * t4 + p));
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
  const int t4 = n4 + vorn::detail::kTwiddlePad;  // twiddle array stride
  const long q4 = 4L * n4;
  for (int p = 0; p < n4; p += 4) {
    const float* ar = xr + 4 * p;
    const float* ai = xi + 4 * p;
    V x0r = Avx512::Load(ar), x0i = Avx512::Load(ai);
    V x1r = Avx512::Load(ar + q4), x1i = Avx512::Load(ai + q4);
    V x2r = Avx512::Load(ar + 2 * q4), x2i = Avx512::Load(ai + 2 * q4);
    V x3r = Avx512::Load(ar + 3 * q4), x3i = Avx512::Load(ai + 3 * q4);
    Butterfly4<Avx512>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, QuadBroadcast(tw + p),
                       QuadBroadcast(tw + t4 + p), QuadBroadcast(tw + 2 * t4 + p),
                       QuadBroadcast(tw + 3 * t4 + p), QuadBroadcast(tw + 4 * t4 + p),
                       QuadBroadcast(tw + 5 * t4 + p));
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

// Radix 8, stride 1: vectors run along p; lane p of r[0..7] goes to out[8p + m].
inline void StoreInterleaved8(float* out, const V* r) {
  // Quads (r0..r3 of p) and (r4..r7 of p), four values of p per vector ...
  const V t0 = _mm512_unpacklo_ps(r[0], r[1]), t1 = _mm512_unpackhi_ps(r[0], r[1]);
  const V t2 = _mm512_unpacklo_ps(r[2], r[3]), t3 = _mm512_unpackhi_ps(r[2], r[3]);
  const V t4 = _mm512_unpacklo_ps(r[4], r[5]), t5 = _mm512_unpackhi_ps(r[4], r[5]);
  const V t6 = _mm512_unpacklo_ps(r[6], r[7]), t7 = _mm512_unpackhi_ps(r[6], r[7]);
  V lo[4] = {_mm512_shuffle_ps(t0, t2, 0x44), _mm512_shuffle_ps(t0, t2, 0xEE),
             _mm512_shuffle_ps(t1, t3, 0x44), _mm512_shuffle_ps(t1, t3, 0xEE)};
  V hi[4] = {_mm512_shuffle_ps(t4, t6, 0x44), _mm512_shuffle_ps(t4, t6, 0xEE),
             _mm512_shuffle_ps(t5, t7, 0x44), _mm512_shuffle_ps(t5, t7, 0xEE)};
  // ... lo[k] block b holds the quad r0..r3 of p = 4b + k; hi[k] likewise r4..r7.
  const V v0 = _mm512_shuffle_f32x4(lo[0], lo[1], 0x44),
          v1 = _mm512_shuffle_f32x4(lo[0], lo[1], 0xEE);
  const V v2 = _mm512_shuffle_f32x4(lo[2], lo[3], 0x44),
          v3 = _mm512_shuffle_f32x4(lo[2], lo[3], 0xEE);
  const V w0 = _mm512_shuffle_f32x4(hi[0], hi[1], 0x44),
          w1 = _mm512_shuffle_f32x4(hi[0], hi[1], 0xEE);
  const V w2 = _mm512_shuffle_f32x4(hi[2], hi[3], 0x44),
          w3 = _mm512_shuffle_f32x4(hi[2], hi[3], 0xEE);
  // Quads in p order: a[i] holds the r0..r3 quads of p = 4i .. 4i + 3, b[i] the r4..r7 ones.
  const V a[4] = {_mm512_shuffle_f32x4(v0, v2, 0x88), _mm512_shuffle_f32x4(v0, v2, 0xDD),
                  _mm512_shuffle_f32x4(v1, v3, 0x88), _mm512_shuffle_f32x4(v1, v3, 0xDD)};
  const V b[4] = {_mm512_shuffle_f32x4(w0, w2, 0x88), _mm512_shuffle_f32x4(w0, w2, 0xDD),
                  _mm512_shuffle_f32x4(w1, w3, 0x88), _mm512_shuffle_f32x4(w1, w3, 0xDD)};
  const __m512i even = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
  const __m512i odd =
      _mm512_setr_epi32(8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
  for (int i = 0; i < 4; ++i) {
    _mm512_storeu_ps(out + 32 * i, _mm512_permutex2var_ps(a[i], even, b[i]));
    _mm512_storeu_ps(out + 32 * i + 16, _mm512_permutex2var_ps(a[i], odd, b[i]));
  }
}

void Radix8Stride1(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  const int n8 = n / 8;
  const int t8 = n8 + vorn::detail::kTwiddlePad;  // twiddle array stride
  for (int p = 0; p < n8; p += 16) {
    V wc[7], ws[7];
    for (int t = 0; t < 7; ++t) {
      wc[t] = Avx512::Load(tw + (2 * t) * t8 + p);
      ws[t] = Avx512::Load(tw + (2 * t + 1) * t8 + p);
    }
    V vr[8], vi[8];
    for (int k = 0; k < 8; ++k) {
      vr[k] = Avx512::Load(xr + k * n8 + p);
      vi[k] = Avx512::Load(xi + k * n8 + p);
    }
    Butterfly8<Avx512>(vr, vi, wc, ws);
    StoreInterleaved8(zr + 8 * p, vr);
    StoreInterleaved8(zi + 8 * p, vi);
  }
}

// Two twiddles, each repeated over one 256-bit half: the lanes of p and p + 1.
inline V PairBroadcast(const float* t) {
  const __m512i idx = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
  return _mm512_permutexvar_ps(
      idx, _mm512_castps128_ps512(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t)))));
}

// Radix 8, stride 8: one vector holds the eight sub-transforms of p and of p + 1.
void Radix8Stride8(int n, const float* tw, const float* xr, const float* xi, float* zr, float* zi) {
  const int n8 = n / 8;
  const int t8 = n8 + vorn::detail::kTwiddlePad;  // twiddle array stride
  const long q8 = 8L * n8;
  for (int p = 0; p < n8; p += 2) {
    V wc[7], ws[7];
    for (int t = 0; t < 7; ++t) {
      wc[t] = PairBroadcast(tw + (2 * t) * t8 + p);
      ws[t] = PairBroadcast(tw + (2 * t + 1) * t8 + p);
    }
    V vr[8], vi[8];
    for (int k = 0; k < 8; ++k) {
      vr[k] = Avx512::Load(xr + 8 * p + k * q8);
      vi[k] = Avx512::Load(xi + 8 * p + k * q8);
    }
    Butterfly8<Avx512>(vr, vi, wc, ws);
    float* orr = zr + 64 * p;
    float* oi = zi + 64 * p;
    for (int i = 0; i < 4; ++i) {
      _mm512_storeu_ps(orr + 16 * i, _mm512_shuffle_f32x4(vr[2 * i], vr[2 * i + 1], 0x44));
      _mm512_storeu_ps(orr + 64 + 16 * i, _mm512_shuffle_f32x4(vr[2 * i], vr[2 * i + 1], 0xEE));
      _mm512_storeu_ps(oi + 16 * i, _mm512_shuffle_f32x4(vi[2 * i], vi[2 * i + 1], 0x44));
      _mm512_storeu_ps(oi + 64 + 16 * i, _mm512_shuffle_f32x4(vi[2 * i], vi[2 * i + 1], 0xEE));
    }
  }
}

void Avx512::Radix8Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
                          float* zr, float* zi) {
  if (s == 1) {
    Radix8Stride1(n, tw, xr, xi, zr, zi);
  } else {
    Radix8Stride8(n, tw, xr, xi, zr, zi);
  }
}

}  // namespace

namespace vorn::detail {

void RunFftPassesAvx512(const FftPassList& list, float* re, float* im, float* sre, float* sim) {
  RunPasses<Avx512>(list, re, im, sre, sim);
}

}  // namespace vorn::detail

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
