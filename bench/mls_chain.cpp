// The MLS chain after the capture at the largest size (131072): deconvolution, spectrum
// step, magnitude with 1/3-octave smoothing, minimum phase, group delay and ETC, against
// the acquisition time of the same measurement (two periods of N - 1 samples at 48 kHz);
// and the deconvolution alone against one FFT of size N.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "core/fft.h"
#include "core/mls_sequence.h"
#include "mls/mls_deconvolve.h"
#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"

namespace {

using namespace vorn;
constexpr int kN = 131072;

// A capture: the sequence through a decaying two-pole resonance, as int16.
std::vector<std::int16_t> Capture() {
  std::vector<std::int16_t> seq(kN - 1);
  GenerateSequence(kN, seq, 1);
  std::vector<std::int16_t> cap(kN - 1);
  double y1 = 0, y2 = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < kN - 1; ++i) {
      const double y = 0.3 * seq[i] + 1.6 * y1 - 0.8 * y2;
      y2 = y1;
      y1 = y;
      if (pass == 1)
        cap[i] = static_cast<std::int16_t>(std::lround(std::clamp(y, -32767.0, 32767.0)));
    }
  return cap;
}

// Processor time of this thread: the machine may be shared, and waiting for a core is
// not work of the chain.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_ChainAfterCapture(benchmark::State& state) {
  const auto cap = Capture();
  TMlsSettings s;
  s.Size = kN;
  s.WindowStop = kN - 1;
  s.Smoothing = 3;
  TMlsArrays a;
  a.Resize(kN);
  (void)TwiddlesFor(kN);
  (void)HadamardOrderFor(17);
  const MlsViewContext c = ViewContextFor(s);
  double total = 0;
  for (auto _ : state) {
    const double t0 = Now();
    DeconvolveMls(kN, cap, 13260.0, a.impulse_re);
    ComputeSpectrum(a, s, std::nullopt, {});
    MlsCurve mag = MagnitudeCurve(a.spectrum_re, a.spectrum_im, c);
    OctaveSmooth(mag.curve, 3);
    const MlsCurve minph = PhaseByMode(a.spectrum_re, a.spectrum_im, c, kPhaseMinimum, false);
    const MlsCurve gd = GroupDelayCurve(minph.curve);
    EnergyTimeCurve(a.impulse_re, a.impulse_im, a.time_view);
    benchmark::DoNotOptimize(gd.curve.Points.data());
    benchmark::DoNotOptimize(mag.curve.Points.data());
    total += Now() - t0;
  }
  const double acquisition = 2.0 * (kN - 1) / 48000.0;
  state.counters["percent_of_acquisition"] = 100.0 * total / state.iterations() / acquisition;
}
BENCHMARK(BM_ChainAfterCapture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DeconvolveVsFft(benchmark::State& state) {
  const auto cap = Capture();
  std::vector<float> h(kN);
  const Twiddles& t = TwiddlesFor(kN);
  (void)HadamardOrderFor(17);
  std::vector<float> re(kN), im(kN);
  // One FFT of size N, timed over a fixed number of runs.
  constexpr int kFftRuns = 50;
  const double f0 = Now();
  for (int r = 0; r < kFftRuns; ++r) {
    for (int k = 0; k < kN; ++k) re[k] = cap[k % (kN - 1)], im[k] = 0.0f;
    FFT(kN, re.data(), im.data(), t.Sin.data(), t.Cos.data());
    benchmark::DoNotOptimize(re.data());
  }
  const double f1 = Now();
  // The refill is part of the FFT loop above; time it alone to take it out again.
  for (int r = 0; r < kFftRuns; ++r) {
    for (int k = 0; k < kN; ++k) re[k] = cap[k % (kN - 1)], im[k] = 0.0f;
    benchmark::DoNotOptimize(re.data());
  }
  const double fft = ((f1 - f0) - (Now() - f1)) / kFftRuns;
  double total = 0;
  for (auto _ : state) {
    const double t0 = Now();
    DeconvolveMls(kN, cap, 13260.0, h);
    benchmark::DoNotOptimize(h.data());
    total += Now() - t0;
  }
  state.counters["fft_ms"] = fft * 1e3;
  state.counters["ratio_to_fft"] = total / state.iterations() / fft;
}
BENCHMARK(BM_DeconvolveVsFft)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
