#pragma once
// Internal: the pass list the vectorised transform runs. The transform is the radix-2
// decimation-in-frequency transform done out of place in self-sorting (Stockham) order,
// two or three radix-2 stages per memory pass, so the output comes out in natural order
// without a bit-reversal pass. Every butterfly computes exactly the sums, differences and twiddle
// products of the in-place loop, with the same table twiddles.
//
// Plain data only: the instruction-set specific files include this before switching the
// target, and must not instantiate any shared inline code.

namespace vorn::detail {

// Twiddle arrays of a pass lie this many singles apart beyond their length, so arrays read
// side by side do not fall into the same cache sets.
constexpr int kTwiddlePad = 16;

struct FftPass {
  int n;      // length of the sub-transforms this pass starts from
  int s;      // stride (number of interleaved sub-transforms)
  int radix;  // 8 (three stages), 4 (two stages) or 2 (one stage)
  bool inPlace;
  // Each array starts kTwiddlePad singles after the end of the previous one.
  // radix 4: six arrays of n/4 singles: cos/sin of w_n^p, of w_n^(p+n/4), of w_(n/2)^p.
  // radix 8: fourteen arrays of n/8 singles: cos/sin of w_n^(p+j n/8) for j = 0..3, of
  // w_(n/2)^(p+j n/8) for j = 0, 1, and of w_(n/4)^p.
  // radix 2: cos/sin of w_n^p, n/2 entries each.
  const float* tw;
};

struct FftPassList {
  int count = 0;
  FftPass pass[10];
};

// Runs the passes on (re, im), using (sre, sim) of N singles as scratch; the result ends
// in (re, im).
void RunFftPassesSse2(const FftPassList& list, float* re, float* im, float* sre, float* sim);
void RunFftPassesAvx2(const FftPassList& list, float* re, float* im, float* sre, float* sim);
void RunFftPassesAvx512(const FftPassList& list, float* re, float* im, float* sre, float* sim);

// The code paths of FFT, so each can be checked on any machine that can run it.
enum class FftPath { kReference, kSse2, kAvx2, kAvx512 };
// The path FFT takes on this processor for large sizes.
FftPath PreferredFftPath();
bool FftPathAvailable(FftPath path);
// FFT by the given path (falls back to the reference loop where the path cannot run the
// size).
void FFTVia(FftPath path, int N, float* Re, float* Im, const float* SinTable,
            const float* CosTable);

}  // namespace vorn::detail
