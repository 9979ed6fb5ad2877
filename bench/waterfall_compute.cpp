// The waterfall: 61 CSD slices of an impulse of N = 16384 and N = 131072 samples (the
// slices' transforms, their curves on the log grid and the normalisation; targets 10 ms and
// 60 ms), beside 61 bare transforms of the same size; and the three-dimensional picture of
// 61 curves drawn at 1200 x 800 (target 20 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/fft.h"
#include "waterfall/ui/wtf_painter.h"
#include "waterfall/waterfall_compute.h"

namespace {

using namespace vorn;

// A decaying two-pole resonance at 1 kHz (Q = 10) at 48 kHz over a measurement's noise
// floor 100 dB down (a fixed pseudo-random sequence).
std::vector<float> Impulse(int n) {
  std::vector<float> h(n);
  const double w = 2.0 * M_PI * 1000.0 / 48000.0, a = M_PI * 1000.0 / 10.0 / 48000.0;
  std::uint32_t r = 12345;
  for (int k = 0; k < n; ++k) {
    r = r * 1664525u + 1013904223u;
    const double noise = 1e-5 * (static_cast<double>(r >> 8) / (1 << 24) - 0.5);
    h[k] = static_cast<float>(std::exp(-a * k) * std::sin(w * k) + noise);
  }
  return h;
}

void BM_Slices(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> h = Impulse(n);
  WaterfallSource src;
  src.impulse = h;
  src.stop = n - 1;
  (void)TwiddlesFor(n);
  for (auto _ : state) {
    TWtfSettings e;
    e.Spectra = 60;
    WaterfallResult r = ComputeWaterfall(e, 0.0, src);
    benchmark::DoNotOptimize(r.curves.data());
  }
}
BENCHMARK(BM_Slices)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);

void BM_BareTransforms(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> h = Impulse(n);
  const Twiddles& t = TwiddlesFor(n);
  std::vector<float> re(n), im(n);
  for (auto _ : state) {
    for (int s = 0; s <= 60; ++s) {
      std::copy(h.begin(), h.end(), re.begin());
      std::fill(im.begin(), im.end(), 0.0f);
      FFT(n, re.data(), im.data(), t.Sin.data(), t.Cos.data());
      benchmark::DoNotOptimize(re.data());
    }
  }
}
BENCHMARK(BM_BareTransforms)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_waterfall_compute";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  const std::vector<float> h = Impulse(16384);
  WaterfallSource src;
  src.impulse = h;
  src.stop = 16383;
  TWtfSettings e;
  e.Spectra = 60;
  const WaterfallResult r = ComputeWaterfall(e, 0.0, src);
  WaterfallPicture pic;
  pic.settings = r.working;
  pic.curves = &r.curves;
  pic.marker = WaterfallMarker{30, 300};
  QImage image(1200, 800, QImage::Format_RGB32);
  const WaterfallGeometry g = ComputeGeometry(1200, 800, 0, 0, 60);
  const TGraphPalette colours = ScreenPalette();
  for (auto _ : state) {
    DrawWaterfall(image, g, pic, colours, QColor(240, 240, 240));
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
