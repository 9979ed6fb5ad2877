#include "core/real_fft.h"

#include "core/fft.h"

namespace vorn {

void RealFFT(int N, float* Re, float* Im, const float* HalfSin, const float* HalfCos,
             const float* FullSin, const float* FullCos) {
  const int M = N / 2;
  // Pack even samples as real parts and odd samples as imaginary parts of M values. The
  // odd samples move out first; the even ones then move down without overtaking a sample
  // that is still to be read.
  for (int m = 0; m < M; ++m) Im[m] = Re[2 * m + 1];
  for (int m = 1; m < M; ++m) Re[m] = Re[2 * m];
  FFT(M, Re, Im, HalfSin, HalfCos);

  // Split: with Z the half-size transform, E = Z[k] + conj Z[M-k] is twice the even
  // samples' transform and F = -i (Z[k] - conj Z[M-k]) twice the odd samples'; twice the
  // full transform is E + W^k F with W = e^(-i 2 pi / N). Bins k and M - k are formed
  // together so the half-size values can be overwritten in place.
  auto twice = [&](int k, float zr, float zi, float yr, float yi, float& xr, float& xi) {
    // (zr, zi) = Z[k], (yr, yi) = Z[M-k]
    const float er = zr + yr;
    const float ei = zi - yi;
    const float dr = zr - yr;
    const float di = zi + yi;
    const float fr = di;
    const float fi = -dr;
    const float c = FullCos[k];
    const float s = FullSin[k];
    xr = er + (c * fr + s * fi);
    xi = ei + (c * fi - s * fr);
  };
  for (int k = 1; k <= M / 2; ++k) {
    const int l = M - k;
    const float zr = Re[k], zi = Im[k], yr = Re[l], yi = Im[l];
    float xr, xi;
    twice(k, zr, zi, yr, yi, xr, xi);
    if (l != k) {
      float wr, wi;
      twice(l, yr, yi, zr, zi, wr, wi);
      Re[l] = wr;
      Im[l] = wi;
    }
    Re[k] = xr;
    Im[k] = xi;
  }
  Re[0] = Im[0] = 0;
  Re[M] = Im[M] = 0;
  for (int k = 1; k < M; ++k) {
    Re[N - k] = Re[k];
    Im[N - k] = -Im[k];
  }
}

void RealFFT(int N, float* Re, float* Im) {
  const Twiddles& half = TwiddlesFor(N / 2);
  const Twiddles& full = TwiddlesFor(N);
  RealFFT(N, Re, Im, half.Sin.data(), half.Cos.data(), full.Sin.data(), full.Cos.data());
}

}  // namespace vorn
