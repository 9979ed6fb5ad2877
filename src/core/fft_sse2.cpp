// The transform's passes with 4-lane SSE2 vectors: the baseline every x86-64 runs.

#include "core/fft_passes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <xmmintrin.h>

namespace {

struct Sse2 {
  using V = __m128;
  static constexpr int L = 4;
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
  static V Set1(float x) { return _mm_set1_ps(x); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static void Rot(V h, V m, V c, V s, V& re, V& im) {
    re = _mm_add_ps(_mm_mul_ps(c, h), _mm_mul_ps(s, m));
    im = _mm_sub_ps(_mm_mul_ps(c, m), _mm_mul_ps(h, s));
  }
  // Stride 1 (the first pass): vectors run along p; the four outputs of each p are
  // neighbours, so the results are transposed before they are stored.
  static void Radix4Narrow(int n, int s, const float* tw, const float* xr, const float* xi,
                           float* zr, float* zi);
};

}  // namespace

#include "core/fft_kernels.inc"

namespace {

void Sse2::Radix4Narrow(int n, int /*s == 1*/, const float* tw, const float* xr, const float* xi,
                        float* zr, float* zi) {
  const int n4 = n / 4;
  const int t4 = n4 + vorn::detail::kTwiddlePad;  // twiddle array stride
  for (int p = 0; p < n4; p += 4) {
    V x0r = Load(xr + p), x0i = Load(xi + p);
    V x1r = Load(xr + n4 + p), x1i = Load(xi + n4 + p);
    V x2r = Load(xr + 2 * n4 + p), x2i = Load(xi + 2 * n4 + p);
    V x3r = Load(xr + 3 * n4 + p), x3i = Load(xi + 3 * n4 + p);
    Butterfly4<Sse2>(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, Load(tw + p), Load(tw + t4 + p),
                     Load(tw + 2 * t4 + p), Load(tw + 3 * t4 + p), Load(tw + 4 * t4 + p),
                     Load(tw + 5 * t4 + p));
    _MM_TRANSPOSE4_PS(x0r, x1r, x2r, x3r);
    _MM_TRANSPOSE4_PS(x0i, x1i, x2i, x3i);
    float* orr = zr + 4 * p;
    float* oi = zi + 4 * p;
    Store(orr, x0r);
    Store(orr + 4, x1r);
    Store(orr + 8, x2r);
    Store(orr + 12, x3r);
    Store(oi, x0i);
    Store(oi + 4, x1i);
    Store(oi + 8, x2i);
    Store(oi + 12, x3i);
  }
}

}  // namespace

namespace vorn::detail {

void RunFftPassesSse2(const FftPassList& list, float* re, float* im, float* sre, float* sim) {
  RunPasses<Sse2>(list, re, im, sre, sim);
}

}  // namespace vorn::detail

#endif
