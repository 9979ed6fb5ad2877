// The T&S computation on a driver's impedance curve (the 2048-point log grid of an MLS
// measurement): the geometric method alone, and with the least-squares refinement (the
// 11 x 11 x 11 grid over the fit range), which is what the user waits for after Go.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graph/model/curve_record.h"
#include "hardware/virtual_lab.h"
#include "thiele_small/ts_compute.h"

namespace {

using namespace vorn;

TSImpedanceCurve DriverCurve() {
  TCurveRecord r;
  r.UnitCode = kUnitOhm;
  r.FirstX = 20.0f;
  r.LastX = 22339.2f;
  const SpeakerParams p;
  const double q = std::pow(22339.2 / 20.0, 1.0 / kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i)
    r.Points[i] = static_cast<float>(std::abs(SpeakerImpedance(p, 20.0 * std::pow(q, i))));
  return ImpedanceCurveFrom(r);
}

void Compute(benchmark::State& state, bool mse) {
  const TSImpedanceCurve c = DriverCurve();
  int points = 0;
  for (auto _ : state) {
    TTSParams b;
    b.Re = 6.0f;
    const TSComputation r = ComputeTsFromCurve(b, c, mse, "13-12-2026 01.02.03");
    benchmark::DoNotOptimize(b.Qts);
    points = r.fit_end - r.fit_start + 1;
  }
  state.counters["fit_points"] = points;
}

void BM_Geometric(benchmark::State& state) {
  Compute(state, false);
}
BENCHMARK(BM_Geometric)->Unit(benchmark::kMicrosecond);

void BM_GeometricAndRefinement(benchmark::State& state) {
  Compute(state, true);
}
BENCHMARK(BM_GeometricAndRefinement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
