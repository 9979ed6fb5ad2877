#pragma once
// The process-wide analysis buffers shared by the FFT analyser and the multi-meter,
// reallocated for one analysis size at a time.

#include <cstdint>
#include <vector>

namespace vorn {

struct TransformBuffers {
  int N = 0;
  // Interleaved stereo 16-bit capture: 16384 * m samples (m = 4 for N = 16384, 8 for
  // 32768, 16 for 65536, 2 otherwise).
  std::vector<std::int16_t> Capture;
  // Time blocks of channels A and B (overwritten by the real parts of the spectra) and
  // their imaginary parts.
  std::vector<float> ReA, ImA, ReB, ImB;
  // Copies of the last analysed time blocks.
  std::vector<float> SavedA, SavedB;
  // Averaged and displayed power spectra.
  std::vector<float> AvgA, AvgB, ShownA, ShownB;
  std::vector<float> WindowTable;
  // Twiddles of size N/2 (N/4 entries each) and of size N (N/2 entries each).
  std::vector<float> HalfSin, HalfCos, FullSin, FullCos;
};

// The shared buffers (empty until PrepareTransform).
TransformBuffers& SharedTransform();
// Capture buffer length in samples for analysis size N.
int CaptureSamplesFor(int N);
// (Re)allocates the shared buffers for size N (previous contents are discarded, arrays
// zeroed) and loads the twiddle tables of sizes N/2 and N. N a power of two, 32 <= N <=
// 131072.
void PrepareTransform(int N);

}  // namespace vorn
