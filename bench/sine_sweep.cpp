// The computing cost of a 1/48-octave stepped-sine sweep from 10 Hz to 22388 Hz (plan, step
// table, stimulus, the Fourier sums of the fundamental and the 2nd to 5th harmonics of
// every step, both calibrations, the impedance-free curves of the fundamental, its phase
// and the four harmonics) as a fraction of the audio time the sweep plays: the continuous
// sweep's stimulus and tail (the shortest playing), and the stepped sweep's repeated
// bursts. The capture is the stimulus itself, as a wire returns it.

#include <benchmark/benchmark.h>

#include <vector>

#include "sine/sine_analysis.h"
#include "sine/sine_curves.h"
#include "sine/sine_plan.h"

namespace {

using namespace vorn;

constexpr float kAmplitude = 0.775f;

double ContinuousSeconds(const TSinStepTable& t) {
  return (t.TotalLength + kSinStimulusTail) / 48000.0;
}

double SteppedSeconds(const TSinStepTable& t) {
  double samples = 0;
  for (int j = 0; j < t.Count; ++j)
    samples += static_cast<double>(SinStepPlayLength(t.Steps[j].Length));
  return samples / 48000.0;
}

void BM_SweepComputing(benchmark::State& state) {
  TSinSettings s;
  s.Resolution = 4;
  s.FreqMin = 10.0f;
  s.FreqMax = 22388.0f;
  s.Hann = static_cast<std::uint8_t>(state.range(0));
  SinScale scale;
  scale.range_gain.fill(1.0f);
  // A calibration table on the same grid.
  const TSinStepTable grid = SinStepTableFor(SinFrequencyPlan(10.0f, 22388.0f, 4));
  TSinTable cal{};
  for (int i = 0; i < grid.Count; ++i) cal[i] = {grid.Steps[grid.Count - 1 - i].Freq, 1.0f, 0.01f};
  TSinStepTable t;
  for (auto _ : state) {
    t = SinStepTableFor(SinFrequencyPlan(s.FreqMin, s.FreqMax, s.Resolution));
    const std::vector<std::int16_t> stimulus = SinStimulus(t, kAmplitude);
    TSinResults r;
    ComputeSinTables(s, t, stimulus, scale, r);
    ApplySinCalibration(r.Fundamental, cal);
    for (int h = 2; h <= 5; ++h) ApplySinHarmonicCalibration(r.Harmonics[h - 2], h, cal);
    SinCurveOptions mag, phase;
    phase.phase = true;
    benchmark::DoNotOptimize(BuildSinCurve(r.Fundamental, s, mag).curve.Points.data());
    benchmark::DoNotOptimize(BuildSinCurve(r.Fundamental, s, phase).curve.Points.data());
    for (const TSinTable& h : r.Harmonics)
      benchmark::DoNotOptimize(BuildSinCurve(h, s, mag).curve.Points.data());
  }
  state.counters["steps"] = t.Count;
  state.counters["audio_s_continuous"] = ContinuousSeconds(t);
  state.counters["audio_s_stepped"] = SteppedSeconds(t);
  // Time per sweep in percent of the audio time.
  state.counters["pct_of_continuous"] = benchmark::Counter(
      ContinuousSeconds(t) / 100.0,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["pct_of_stepped"] =
      benchmark::Counter(SteppedSeconds(t) / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SweepComputing)->Arg(0)->Arg(1)->ArgName("hann")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
