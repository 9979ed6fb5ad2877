// One analyser pass (acquisition, channel handling, window, two real transforms, averaging
// and the logarithmic display mapping of both graphs) as a fraction of the block's
// duration N / 48000 s. The pass runs in the no-hardware mode, whose acquisition
// simulates the block (uniform noise per sample) instead of copying it from the capture
// ring, so the figure slightly overstates a pass on hardware. FFTW's real transform of
// the same size is measured beside it as a reference.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

#include "core/real_fft.h"
#include "core/transform_buffers.h"
#include "fft/fft_analyser.h"
#include "fft/spectrum_display.h"
#include "hardware/backend.h"
#include "hardware/run_mode.h"

namespace {

using namespace vorn;

// Time per iteration in percent of the block's duration.
void SetBlockFraction(benchmark::State& state, int n) {
  state.counters["pct_of_block"] =
      benchmark::Counter(n / 48000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_AnalyserPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HardwareSession hw(HardwareOptions{.backend = "none"});
  SetNoHardware(true);
  FftAnalyser a;
  TFFTSettings& s = a.Edited();
  s.Size = static_cast<std::uint32_t>(n);
  s.Window = kFftHanning;
  s.Channel = kFftChAB;
  s.Axis = kFftAxisLog;
  s.AvgMode = kFftAvgExp;
  s.TargetAverages = 1000;
  ApplyFrequencyRange(s);
  a.Start();
  for (auto _ : state) {
    if (!a.ProcessPass()) state.SkipWithError("pass took no block");
    benchmark::DoNotOptimize(a.Curve(2).Points.data());
  }
  a.Stop();
  SetNoHardware(false);
  SetBlockFraction(state, n);
}
BENCHMARK(BM_AnalyserPass)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_LogMapping(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> d(static_cast<std::size_t>(n));
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (float& v : d) v = u(rng);
  SpectrumMapper m;
  DisplayCurve c;
  for (auto _ : state) {
    m.MapLog(d, 48000.0, 20.0, 22339.2, 0.0f, c);
    benchmark::DoNotOptimize(c.data());
  }
  SetBlockFraction(state, n);
}
BENCHMARK(BM_LogMapping)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_RealTransform(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PrepareTransform(n);
  auto& b = SharedTransform();
  std::vector<float> x(static_cast<std::size_t>(n));
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (float& v : x) v = u(rng);
  for (auto _ : state) {
    std::copy(x.begin(), x.end(), b.ReA.begin());
    RealFFT(n, b.ReA.data(), b.ImA.data(), b.HalfSin.data(), b.HalfCos.data(), b.FullSin.data(),
            b.FullCos.data());
    benchmark::DoNotOptimize(b.ReA.data());
  }
  SetBlockFraction(state, n);
}
BENCHMARK(BM_RealTransform)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_FftwReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
  fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  fftwf_plan p = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) in[i] = u(rng);
  for (auto _ : state) {
    fftwf_execute(p);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(p);
  fftwf_free(in);
  fftwf_free(out);
  SetBlockFraction(state, n);
}
BENCHMARK(BM_FftwReference)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
