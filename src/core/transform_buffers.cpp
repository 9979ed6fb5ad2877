/*
 * Owns the single process-wide TransformBuffers and sizes it for one N: PrepareTransform zeroes
 * every per-size array, sizes the capture buffer and fills both twiddle tables through
 * LoadTwiddles.
 */
#include "core/transform_buffers.h"

#include "core/fft.h"

namespace vorn {

TransformBuffers& SharedTransform() {
  static TransformBuffers buffers;
  return buffers;
}

int CaptureSamplesFor(int N) {
  int m = 2;
  // Example: N = 32768 gives 16384 * 8 = 131072 capture samples, and any size other than these
  // three gives 32768.
  if (N == 16384) m = 4;
  if (N == 32768) m = 8;
  if (N == 65536) m = 16;
  return 16384 * m;
}

void PrepareTransform(int N) {
  TransformBuffers& b = SharedTransform();
  const std::size_t n = static_cast<std::size_t>(N);
  b.N = N;
  b.Capture.assign(static_cast<std::size_t>(CaptureSamplesFor(N)), 0);
  for (std::vector<float>* v : {&b.ReA, &b.ImA, &b.ReB, &b.ImB, &b.SavedA, &b.SavedB, &b.AvgA,
                                &b.AvgB, &b.ShownA, &b.ShownB, &b.WindowTable}) {
    v->assign(n, 0.0f);
    // Drops spare capacity left over from a larger earlier size.
    v->shrink_to_fit();
  }
  b.HalfSin.assign(n / 4, 0.0f);
  b.HalfCos.assign(n / 4, 0.0f);
  b.FullSin.assign(n / 2, 0.0f);
  b.FullCos.assign(n / 2, 0.0f);
  LoadTwiddles(N / 2, b.HalfSin.data(), b.HalfCos.data());
  LoadTwiddles(N, b.FullSin.data(), b.FullCos.data());
}

}  // namespace vorn
