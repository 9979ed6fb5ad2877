#pragma once
// The spectrum of N real samples by an N/2-point complex transform and a split step.

namespace vorn {

// On entry Re[0..N-1] holds N real samples; Im[0..N-1] is work space. On return Re/Im hold
// the N-bin spectrum X: for 1 <= k < N/2, X[k] is twice the discrete Fourier sum of the
// samples at bin k, X[N-k] its conjugate, and X[0] = X[N/2] = 0. HalfSin/HalfCos are the
// twiddle tables of size N/2 (N/4 entries), FullSin/FullCos those of size N (N/2 entries).
// N a power of two >= 4.
void RealFFT(int N, float* Re, float* Im, const float* HalfSin, const float* HalfCos,
             const float* FullSin, const float* FullCos);
// The same with the process-wide tables (TwiddlesFor).
void RealFFT(int N, float* Re, float* Im);

}  // namespace vorn
