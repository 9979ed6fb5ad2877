// The log sweep's analysis after the capture: a 10 s sweep at 48 kHz (10 Hz ... 22 kHz,
// 1 s of silence after it) deconvolved and separated into the linear response (16384
// samples) and the 2nd to 5th harmonic responses, as a fraction of the sweep's own
// duration; and the inverse filter, made once per sweep settings.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "core/fft.h"
#include "sweep/sweep_deconvolve.h"
#include "sweep/sweep_signal.h"

namespace {

using namespace vorn;
constexpr double kSeconds = 10.0;

SweepPlan Plan() {
  return PlanSweep(10.0, 22000.0, kSeconds, 1.0, 48000.0);
}

// The excitation through a static nonlinearity and a decaying two-pole resonance.
std::vector<float> Capture(const std::vector<std::int16_t>& x) {
  std::vector<float> cap(x.size());
  double y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = x[i] / 32768.0;
    const double v = 0.3 * 32768.0 * (u + 0.02 * u * u + 0.01 * u * u * u);
    const double y = v + 1.6 * y1 - 0.8 * y2;
    y2 = y1;
    y1 = y;
    cap[i] = static_cast<float>(y);
  }
  return cap;
}

// Processor time of this thread: the machine may be shared, and waiting for a core is
// not work of the analysis.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_DeconvolveAndSeparate(benchmark::State& state) {
  const SweepPlan plan = Plan();
  const std::vector<std::int16_t> x = SweepExcitation(plan, 25000.0);
  const SweepInverse inverse(plan, x);
  const std::vector<float> cap = Capture(x);
  std::vector<float> response;
  double total = 0;
  for (auto _ : state) {
    const double t0 = Now();
    inverse.Deconvolve(cap, response);
    SweepResponses r = SeparateResponses(response, plan, 16384);
    benchmark::DoNotOptimize(r.linear.data());
    benchmark::DoNotOptimize(r.harmonics[3].data());
    total += Now() - t0;
  }
  state.counters["transform_size"] = inverse.Size();
  state.counters["percent_of_sweep"] = 100.0 * total / state.iterations() / kSeconds;
}
BENCHMARK(BM_DeconvolveAndSeparate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_InverseFilter(benchmark::State& state) {
  const SweepPlan plan = Plan();
  const std::vector<std::int16_t> x = SweepExcitation(plan, 25000.0);
  (void)SweepInverse(plan, x);  // the twiddle tables, made once per process
  double total = 0;
  for (auto _ : state) {
    const double t0 = Now();
    const SweepInverse inverse(plan, x);
    benchmark::DoNotOptimize(&inverse);
    total += Now() - t0;
  }
  state.counters["percent_of_sweep"] = 100.0 * total / state.iterations() / kSeconds;
}
BENCHMARK(BM_InverseFilter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
