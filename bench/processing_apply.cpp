// One process on an MLS result of each size, as "Execute Process" runs it after every
// measurement: a pointwise operation (the time shift, magnitude and phase per bin) and the
// octave filter (the band-pass over the impulse, gate and forward transform).

#include <benchmark/benchmark.h>

#include <cmath>

#include "mls/mls_spectrum.h"
#include "processing/process_engine.h"

namespace {

using namespace vorn;

void Apply(benchmark::State& state, std::uint8_t code) {
  const int n = static_cast<int>(state.range(0));
  TMlsSettings s;
  SetMlsSize(s, n);
  TMlsArrays a;
  a.Resize(n);
  for (int k = 0; k < n; ++k)
    a.impulse_re[k] = static_cast<float>(std::exp(-k / 200.0) * std::cos(0.1 * k));
  GateAndWindow(a, s);
  ForwardSpectrum(a);
  TProcessRecord r;
  r.Code = code;
  r.Value1 = code == kProcFilter ? 1000.0f : 0.5f;
  r.Value2 = 1.0f;
  const ProcessPlace place;
  for (auto _ : state) {
    TMlsSettings run = s;
    TMlsArrays data = a;
    benchmark::DoNotOptimize(ExecuteMlsProcess(r, run, data, place).ok);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void TimeShift(benchmark::State& state) {
  Apply(state, kProcTimeShift);
}
void OctaveFilter(benchmark::State& state) {
  Apply(state, kProcFilter);
}

BENCHMARK(TimeShift)->RangeMultiplier(4)->Range(4096, 131072)->Unit(benchmark::kMillisecond);
BENCHMARK(OctaveFilter)->RangeMultiplier(4)->Range(4096, 131072)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
