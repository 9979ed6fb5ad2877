// FFT speed beside FFTW's single-precision complex transform (FFTW_MEASURE plan) on the
// same data. Prints the time ratio (ours / FFTW) per size after the runs.
//
// Besides the usual mean time, every benchmark reports `best_us`: the fastest batch of
// kRenew transforms, per transform. On a shared machine the mean follows whatever else is
// running; the fastest batch is what the code itself costs, so the ratio table uses it.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/fft.h"
#include "core/fft_passes.h"

namespace {

constexpr int kSizes[] = {4096, 16384, 65536, 131072};
// The data are renewed every kRenew transforms; they start small enough that repeated
// transforms stay finite and normal in between.
constexpr int kRenew = 16;

std::vector<float> Input(int N, unsigned seed, float scale) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(N);
  for (float& x : v) x = u(rng) * scale;
  return v;
}

constexpr float kScale = 1e-20f;

// Times batches of kRenew iterations; the renewal of the data happens between batches.
class BatchClock {
 public:
  // Call at every iteration with the iteration's index within its batch (0 starts one).
  void Tick(int k) {
    const auto now = std::chrono::steady_clock::now();
    if (k == 0) {
      if (started_) best_ = std::min(best_, std::chrono::duration<double>(now - start_).count());
      start_ = now;
      started_ = true;
    }
  }
  // Marks the end of the renewal, so the batch times only the transforms.
  void Restart() { start_ = std::chrono::steady_clock::now(); }
  // `pending` is the number of transforms since the last batch started. A benchmark too
  // slow to finish one batch reports its only partial batch instead.
  void Report(benchmark::State& state, int pending) const {
    double best = best_;
    if (best >= 1e30 && started_ && pending > 0) {
      const auto now = std::chrono::steady_clock::now();
      best = std::chrono::duration<double>(now - start_).count() * kRenew / pending;
    }
    if (best < 1e30) state.counters["best_us"] = best * 1e6 / kRenew;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  bool started_ = false;
  double best_ = 1e300;
};

void BM_Ours(benchmark::State& state, vorn::detail::FftPath path) {
  const int N = static_cast<int>(state.range(0));
  const std::vector<float> re0 = Input(N, 1, kScale), im0 = Input(N, 2, kScale);
  std::vector<float> re = re0, im = im0;
  const vorn::Twiddles& tw = vorn::TwiddlesFor(N);
  BatchClock clock;
  int k = 0;
  for (auto _ : state) {
    clock.Tick(k);
    if (k == 0) {
      std::memcpy(re.data(), re0.data(), N * sizeof(float));
      std::memcpy(im.data(), im0.data(), N * sizeof(float));
      clock.Restart();
    }
    k = (k + 1) % kRenew;
    vorn::detail::FFTVia(path, N, re.data(), im.data(), tw.Sin.data(), tw.Cos.data());
    benchmark::DoNotOptimize(re.data());
    benchmark::ClobberMemory();
  }
  clock.Report(state, k == 0 ? kRenew : k);
}

// FFTW's in-place plan for N on its own aligned buffer. FFTW_MEASURE times candidate
// algorithms, so on a loaded machine one planning can settle on a slow one; the plan is
// made a few times afresh and the fastest kept, once per size for all repetitions.
struct FftwCase {
  fftwf_complex* data = nullptr;
  fftwf_plan plan = nullptr;
};

double TimeExecute(fftwf_plan plan) {
  double best = 1e300;
  for (int rep = 0; rep < 20; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    fftwf_execute(plan);
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

const FftwCase& FftwFor(int N) {
  static std::map<int, FftwCase> cases;
  FftwCase& c = cases[N];
  if (c.plan) return c;
  c.data = fftwf_alloc_complex(N);
  double best = 1e300;
  for (int attempt = 0; attempt < 3; ++attempt) {
    fftwf_forget_wisdom();
    fftwf_plan plan = fftwf_plan_dft_1d(N, c.data, c.data, FFTW_FORWARD, FFTW_MEASURE);
    std::memset(c.data, 0, N * sizeof(fftwf_complex));
    const double t = TimeExecute(plan);
    if (t < best) {
      if (c.plan) fftwf_destroy_plan(c.plan);
      c.plan = plan;
      best = t;
    } else {
      fftwf_destroy_plan(plan);
    }
  }
  return c;
}

void BM_Fftw(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const std::vector<float> re0 = Input(N, 1, kScale), im0 = Input(N, 2, kScale);
  const FftwCase& c = FftwFor(N);
  fftwf_complex* data = c.data;
  std::vector<float> pristine(2 * static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) {
    pristine[2 * i] = re0[i];
    pristine[2 * i + 1] = im0[i];
  }
  BatchClock clock;
  int k = 0;
  for (auto _ : state) {
    clock.Tick(k);
    if (k == 0) {
      std::memcpy(data, pristine.data(), N * sizeof(fftwf_complex));
      clock.Restart();
    }
    k = (k + 1) % kRenew;
    fftwf_execute(c.plan);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  clock.Report(state, k == 0 ? kRenew : k);
}

// Records the fastest batch time of each benchmark over its repetitions for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      const auto best = r.counters.find("best_us");
      if (best == r.counters.end()) continue;
      const double t = best->second.value;
      auto it = times_.find(name);
      if (it == times_.end() || t < it->second) times_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  using vorn::detail::FftPath;
  const FftPath fast = vorn::detail::PreferredFftPath();
  // FFTW's plans and buffers are made first, on a fresh heap: made after our runs, its
  // large-size buffers can land where they collide in the caches and run far slower.
  for (int N : kSizes) FftwFor(N);
  for (int N : kSizes) {
    benchmark::RegisterBenchmark("FFT", BM_Ours, fast)
        ->Arg(N)
        ->Repetitions(5)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FFTW", BM_Fftw)
        ->Arg(N)
        ->Repetitions(5)
        ->Unit(benchmark::kMicrosecond);
    if (fast == FftPath::kAvx512)
      benchmark::RegisterBenchmark("FFT_avx2", BM_Ours, FftPath::kAvx2)
          ->Arg(N)
          ->Repetitions(5)
          ->Unit(benchmark::kMicrosecond);
    if (fast != FftPath::kSse2)
      benchmark::RegisterBenchmark("FFT_sse2", BM_Ours, FftPath::kSse2)
          ->Arg(N)
          ->Repetitions(5)
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FFTReference", BM_Ours, FftPath::kReference)
        ->Arg(N)
        ->Repetitions(5)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nfastest batch, microseconds per transform\n");
  std::printf("%8s %10s %10s %9s %10s %10s %10s\n", "N", "FFT us", "FFTW us", "FFT/FFTW",
              "avx2/FFTW", "sse2/FFTW", "ref/FFTW");
  for (int N : kSizes) {
    auto name = [N](const char* what) {
      std::string s(what);
      s += '/';
      s += std::to_string(N);
      return s;
    };
    const double ours = reporter.Time(name("FFT")), fftw = reporter.Time(name("FFTW"));
    const double sse = reporter.Time(name("FFT_sse2")), ref = reporter.Time(name("FFTReference"));
    const double avx2 = reporter.Time(name("FFT_avx2"));
    if (fftw <= 0) continue;
    std::printf("%8d %10.2f %10.2f %9.2f %10.2f %10.2f %10.2f\n", N, ours, fftw, ours / fftw,
                avx2 / fftw, sse / fftw, ref / fftw);
  }
  benchmark::Shutdown();
  return 0;
}
