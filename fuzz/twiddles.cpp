// Twiddle cache files "TABLES/sc_<order>.tab". The first input byte picks the size (N = 16
// ... 131072); the rest is the file. Whatever the file holds, the tables in use must be
// the sines and cosines of that size.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/fft.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto folder = fuzz::Root() / "TABLES";
  SetTableFolder(folder);
  const int n = 1 << (4 + data[0] % 14);
  fuzz::WriteInput(TwiddleFilePath(folder, n), {data + 1, size - 1});
  std::vector<float> s(n / 2), c(n / 2), s0(n / 2), c0(n / 2);
  LoadTwiddles(n, s.data(), c.data());
  MakeTwiddles(n, s0.data(), c0.data());
  for (int k = 0; k < n / 2; ++k) {
    if (!(std::fabs(s[k] - s0[k]) <= 2e-6f && std::fabs(c[k] - c0[k]) <= 2e-6f)) std::abort();
  }
  return 0;
}
