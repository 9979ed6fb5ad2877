/*
 * Names the analyser's window kinds and computes their weights. The pointer form writes one window
 * shape, multiplied by that kind's fixed factor, into a caller's array. The table form first makes
 * sure the shared WindowTable holds N entries.
 */
#include "core/window.h"

#include <cmath>
#include <cstddef>

#include "core/transform_buffers.h"

namespace vorn {

namespace {
constexpr long double kTwoPi = 2 * 3.1415926535897932385L;
}

const char* WindowName(int kind) {
  static const char* const kNames[] = {"Rectangular", "Hanning",  "Hamming",
                                       "Blackman",    "Bartlett", "FlatTop"};
  return (kind >= 0 && kind <= 5) ? kNames[kind] : "";
}

void MakeWindow(int kind, int N, float* out) {
  // N below 2 is refused as well, because the cosine arguments divide by N - 1.
  if (kind < kWindowHanning || kind > kWindowFlatTop || N < 2) return;
  const long double d = N - 1;
  for (int n = 0; n < N; ++n) {
    const long double c1 = std::cos(kTwoPi * n / d);
    const long double c2 = std::cos(2 * kTwoPi * n / d);
    long double w = 0;
    switch (kind) {
      case kWindowHanning:
        w = (0.5L - 0.5L * c1) * 1.6333L;
        break;
      case kWindowHamming:
        w = (0.54L - 0.46L * c1) * 1.5867L;
        break;
      case kWindowBlackman:
        w = (0.42L - 0.5L * c1 + 0.08L * c2) * 1.8134L;
        break;
      case kWindowBartlett:
        // A triangle that is 0 at both ends. For N = 8, n = 0..7 gives 0,1,2,3,3,2,1,0 before
        // scaling.
        w = (n < N / 2 ? n : N - 1 - n) * 3.4636L / d;
        break;
      case kWindowFlatTop:
        w = (0.2810639L - 0.5208972L * c1 + 0.1980399L * c2) * 2.0678L;
        break;
    }
    out[n] = static_cast<float>(w);
  }
}

void MakeWindow(int kind, int N) {
  std::vector<float>& table = SharedTransform().WindowTable;
  // The table only grows, so a longer earlier table keeps its tail. N of 0 or less leaves it
  // unchanged, and nothing is then written.
  if (N > 0 && table.size() < static_cast<std::size_t>(N)) table.resize(N);
  MakeWindow(kind, N, table.data());
}

}  // namespace vorn
