// The meters' computation per tick as a fraction of the 125 ms tick: one multi-meter tick
// (all five readings from a 16384-point power spectrum, units switched) and one LCR
// reading without its audio time (the tone's synthesis, the demodulation and the
// impedance), at the 1 kHz step and at the 10 Hz step with the longest block.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/filters.h"
#include "meters/lcr_meter.h"
#include "meters/multi_meter.h"

namespace {

using namespace vorn;

constexpr double kTickSeconds = 0.125;

void SetTickFraction(benchmark::State& state) {
  state.counters["pct_of_tick"] =
      benchmark::Counter(kTickSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// A Hanning-windowed tone with harmonics, a second tone and a noise floor.
std::vector<float> Spectrum(std::size_t n) {
  std::vector<float> p(n, 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1e-10f);
  for (std::size_t i = 0; i <= n / 2; ++i) p[i] = u(rng);
  for (std::size_t b : {352u, 704u, 1056u}) {
    const float a = b == 352 ? 0.6f : 1e-5f;
    p[b] += a;
    p[b - 1] += a / 4;
    p[b + 1] += a / 4;
  }
  p[2390] += 0.04f;
  return p;
}

void BM_MeterTick(benchmark::State& state) {
  const std::vector<float> p = Spectrum(16384);
  MultiMeter m;
  m.SetParameter(kMeterVoltage);
  for (auto _ : state) {
    m.ReadSpectrum(p, 48000.0 / 16384, 1, 0);
    benchmark::DoNotOptimize(m.Readings.data());
  }
  SetTickFraction(state);
}
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

void BM_LcrReading(benchmark::State& state) {
  const LcrStep& step = LcrSteps()[static_cast<std::size_t>(state.range(0))];
  std::vector<float> table(kLcrTableSize);
  MakeSineTable(kLcrTableSize, table.data());
  std::vector<std::int16_t> play(48000);
  for (auto _ : state) {
    const LcrTone tone = BuildLcrTone(step, table.data(), 0.92 * 32767.0, play.data());
    // The captured block is the played one, scaled as a divider would.
    const TComplex x =
        DemodulateLcr(play.data() + (tone.blocks / 2) * step.Block, step, table.data());
    const TComplex v{-x.Im * 2.0f / 32767.0f * 0.3f, x.Re * 2.0f / 32767.0f * 0.3f};
    const LcrEvaluation e = EvaluateLcr(v, 0.775, step.Freq, kMeterCapacitance, "uF");
    benchmark::DoNotOptimize(e);
  }
  SetTickFraction(state);
}
BENCHMARK(BM_LcrReading)->Arg(kLcrStartStep)->Arg(kLcrSteps - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
