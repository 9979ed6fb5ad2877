// Room-acoustic parameters of a 2 s impulse response at 48 kHz (96000 samples): the eight
// octave bands filtered forwards and backwards in the frequency domain, the noise fit and
// backward integral of each, and the whole band.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "room/room_parameters.h"

namespace {

// A direct sound, a tail decaying 60 dB in 1 s and a noise floor 80 dB down (a fixed
// pseudo-random sequence).
std::vector<float> Impulse(int n) {
  std::vector<float> h(n);
  std::uint32_t r = 12345;
  auto noise = [&] {
    r = r * 1664525u + 1013904223u;
    return static_cast<double>(r >> 8) / (1 << 24) - 0.5;
  };
  for (int k = 0; k < n; ++k)
    h[k] = static_cast<float>(0.02 * std::pow(10.0, -3.0 * k / 48000.0) * noise() + 1e-5 * noise());
  h[0] = 1.0f;
  return h;
}

void BM_RoomParameters(benchmark::State& state) {
  const std::vector<float> h = Impulse(96000);
  for (auto _ : state) {
    const vorn::RoomParameters p = vorn::ComputeRoomParameters(h, 48000);
    benchmark::DoNotOptimize(p.bands.back().t30);
  }
  state.SetLabel("2 s at 48 kHz");
}
BENCHMARK(BM_RoomParameters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
