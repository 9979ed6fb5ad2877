// Cost of the virtual lab: one play-and-capture cycle (two periods, as the MLS technique
// runs it) through a few devices under test, and the DUT models on their own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/virtual_lab.h"

namespace {

// Both benchmarks pick an entry by index (0 to 3), so adding a device under test also means
// widening the ArgsProduct list and the DenseRange below.
const char* const kDuts[] = {"wire", "lowpass1:fc=1000", "speaker",
                             "highpass2:fc=60+distort:h3=0.003"};

void BM_PlayAndCapture(benchmark::State& state) {
  vorn::HardwareOptions o;
  o.backend = "sim";
  o.dut = kDuts[state.range(1)];
  o.noise = 0;
  vorn::HardwareSession hw(o);
  vorn::SetPlaybackAttenuation(0);
  vorn::SetOutputPad(true);
  const auto n = static_cast<std::size_t>(state.range(0));
  // The capture holds two periods of n samples, matching the period count of 2 passed to
  // PlayAndCapture.
  std::vector<std::int16_t> signal(n), capture(2 * n);
  for (std::size_t i = 0; i < n; ++i)
    signal[i] = static_cast<std::int16_t>((i * 7919) % 30000 - 15000);
  int delay = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorn::PlayAndCapture(n, 2, 0, signal.data(), capture.data(), delay));
  }
  // Each iteration moves two periods of n samples, so a 16384 run counts 32768 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * 2);
  state.SetLabel(o.dut);
}
// The product gives eight runs: each of the two sizes with each of the four devices.
BENCHMARK(BM_PlayAndCapture)
    ->ArgsProduct({{16384, 131072}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

void BM_DutProcess(benchmark::State& state) {
  // The model is built for a 48000 Hz sample rate.
  vorn::Dut d = vorn::Dut::Parse(kDuts[state.range(0)], 48000);
  std::vector<double> x(8192);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.01 * static_cast<double>(i));
  for (auto _ : state) {
    d.Process(x.data(), x.size());
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
  state.SetLabel(kDuts[state.range(0)]);
}
// Runs each of the four devices once.
BENCHMARK(BM_DutProcess)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
