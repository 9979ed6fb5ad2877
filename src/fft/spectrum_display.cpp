/*
 * Maps a power spectrum onto a fixed-size dB display curve in one of three ways, and each way ends
 * by adding the same offset to every point. Below the crossover bin, where bins are sparser than
 * display points, points take the nearest bin through the reused scratch vectors xs_, ys_, xt_ and
 * yt_. Above it, each point keeps the largest bin it covers. Octave bands sum power and paint one
 * level across all points of a band. ApplyHold merges a fresh curve or spectrum into a held one.
 */
#include "fft/spectrum_display.h"

#include <algorithm>
#include <cmath>

#include "core/complex.h"

namespace vorn {
namespace {

// Added before the logarithm so a zero bin gives -180 dB instead of minus infinity.
constexpr double kEps = 1.0e-18;

inline float Db(double power) {
  return static_cast<float>(10.0 * std::log10(power + kEps));
}

}  // namespace

// Starts near 1/(q - 1) and steps down or up to the exact boundary. Example q = 1.25: the start is
// 4, 4/3 is above 1.25 so there is no step down, and 5/4 is not above 1.25, so the result is 4.
// Any q not above 1, NaN included, returns 1 << 30, meaning there is no dense region.
int CrossoverBin(double q) {
  if (!(q > 1.0)) return 1 << 30;
  long i = std::max(1L, static_cast<long>(std::ceil(1.0 / (q - 1.0))));
  while (i > 1 && static_cast<double>(i) / (i - 1) <= q) --i;
  while (static_cast<double>(i + 1) / i > q) ++i;
  return static_cast<int>(std::min(i, 1L << 30));
}

// Nearest-neighbour resampling of the source points (xs_, ys_)[0 .. n_src) onto the
// abscissae xt_[0 .. n_dst), written to out[first_dst ...].
void SpectrumMapper::Nearest(int n_src, int n_dst, DisplayCurve& out, int first_dst) {
  // Callers must keep first_dst + n_dst within the curve. A single source point is copied to every
  // target instead of being resampled.
  if (n_dst <= 0) return;
  yt_.resize(static_cast<std::size_t>(n_dst));
  if (n_src == 1) {
    std::fill(yt_.begin(), yt_.end(), ys_[0]);
  } else {
    Resample(n_src, xs_.data(), ys_.data(), kResampleNearest, n_dst, xt_.data(), yt_.data());
  }
  std::copy(yt_.begin(), yt_.end(), out.begin() + first_dst);
}

void SpectrumMapper::MapLog(std::span<const float> d, double fs, double f1, double f2, float offset,
                            DisplayCurve& out) {
  const int n = static_cast<int>(d.size());
  const int half = n / 2;
  const double df = fs / n;
  // Ratio between neighbouring display points. Example: fs 48000, n 4096, f1 20 and f2 20000 give
  // df of about 11.7 Hz and q of about 1.00338. The crossover bin is then 296 (about 3.47 kHz) and
  // m is about 1528, so the last ~520 points are dense.
  const double q = std::pow(f2 / f1, 1.0 / kDisplayPoints);
  const int i = CrossoverBin(q);
  int last_sparse_bin;
  int m;
  // When the crossover bin lies past n/2, every bin is sparse and all points take the nearest bin.
  if (i <= half) {
    last_sparse_bin = i;
    m = static_cast<int>(
        std::nearbyint(kDisplayPoints * std::log(i * df / f1) / std::log(f2 / f1)));
    m = std::clamp(m, 0, kDisplayPoints);
  } else {
    last_sparse_bin = half;
    m = kDisplayPoints;
  }

  // Sparse part: bins 1 ... last_sparse_bin at their frequencies, nearest neighbour.
  xs_.resize(static_cast<std::size_t>(last_sparse_bin));
  ys_.resize(static_cast<std::size_t>(last_sparse_bin));
  for (int k = 1; k <= last_sparse_bin; ++k) {
    xs_[k - 1] = static_cast<float>(k * df);
    ys_[k - 1] = Db(d[k]);
  }
  // The display frequencies f1 * q^j are recomputed only when f1 or f2 change or the cache is
  // empty.
  if (log_f1_ != f1 || log_f2_ != f2 || log_xt_.empty()) {
    log_xt_.resize(kDisplayPoints);
    for (int j = 0; j < kDisplayPoints; ++j) log_xt_[j] = static_cast<float>(f1 * std::pow(q, j));
    log_f1_ = f1;
    log_f2_ = f2;
  }
  xt_.assign(log_xt_.begin(), log_xt_.begin() + m);
  Nearest(last_sparse_bin, m, out, 0);

  // Dense part: the largest bin below each point's upper edge.
  if (i < half) {
    double edge = i * df;
    int k = i;
    for (int j = m; j < kDisplayPoints; ++j) {
      edge *= q;
      float best = -1.0f;
      while (k <= half && k * df < edge) best = std::max(best, d[k++]);
      out[j] = best < 0.0f ? Db(0.0) : Db(best);
    }
  }
  for (float& v : out) v += offset;
}

void SpectrumMapper::MapLinear(std::span<const float> d, double fs, double f2, bool zoomed,
                               double x1, double x2, float offset, DisplayCurve& out) {
  const int n = static_cast<int>(d.size());
  long g;
  int i0 = 0;
  if (zoomed) {
    // When zoomed, g bins span x1 ... x2 and i0 is the first bin at or above x1. The 1e-9 keeps
    // rounding from skipping a bin that lies exactly on x1.
    g = std::lround((x2 - x1) * n / fs);
    i0 = static_cast<int>(std::ceil(x1 * n / fs - 1e-9));
    i0 = std::clamp(i0, 0, n - 1);
  } else {
    g = std::lround(n * f2 / fs);
    x1 = 0.0;
    x2 = f2;
  }
  // Indices outside the spectrum repeat its edge bins.
  auto bin = [&](long k) { return d[static_cast<std::size_t>(std::clamp<long>(k, 0, n - 1))]; };
  if (g == kDisplayPoints) {
    for (int j = 1; j < kDisplayPoints; ++j) out[j] = Db(bin(i0 + j));
  } else if (g > kDisplayPoints) {
    // Each point j covers r bins starting at i0 + round(j * r). For example, g 4096 gives r 2, and
    // point 10 takes the larger of bins i0+20 and i0+21.
    const double r = static_cast<double>(g) / kDisplayPoints;
    for (int j = 1; j < kDisplayPoints; ++j) {
      const long a = i0 + std::lround(j * r);
      const long b = i0 + std::lround(j * r + r - 1.0);
      float best = bin(a);
      for (long k = a + 1; k <= b; ++k) best = std::max(best, bin(k));
      out[j] = Db(best);
    }
  } else {
    // Two bins past g are added so that targets up to x2 still have neighbours.
    const int count = static_cast<int>(std::max(0L, g)) + 2;
    xs_.resize(static_cast<std::size_t>(count));
    ys_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      xs_[k] = static_cast<float>((i0 + k) * fs / n);
      ys_[k] = Db(bin(i0 + k));
    }
    xt_.resize(kDisplayPoints);
    for (int j = 0; j < kDisplayPoints; ++j)
      xt_[j] = static_cast<float>(x1 + (x2 - x1) * j / kDisplayPoints);
    Nearest(count, kDisplayPoints, out, 0);
  }
  // The first two branches never write point 0. In every branch it takes point 1's value.
  out[0] = out[1];
  for (float& v : out) v += offset;
}

void SpectrumMapper::MapOctave(std::span<const float> d, double fs, double f1, double f2,
                               bool sixth, float offset, DisplayCurve& out) {
  const int n = static_cast<int>(d.size());
  const int half = n / 2;
  const double df = fs / n;
  // u is one band step (about 1.259 for thirds, 1.122 for sixths). h is its square root, the step
  // from a band centre to its upper edge.
  const double u = sixth ? std::pow(10.0, 0.05) : std::pow(10.0, 0.1);
  const double h = sixth ? std::pow(10.0, 0.025) : std::pow(10.0, 0.05);
  const double q = std::pow(f2 / f1, 1.0 / kDisplayPoints);
  const double dense = CrossoverBin(q) * df;

  // Finds the first centre 10^(k/10) (10^(k/20) for sixths) at or above f1, steps back one centre
  // and goes up half a band. Example with f1 20 in thirds: the loop stops at 25.12, steps back to
  // 19.95, and the upper edge is 22.39 Hz.
  double edge = 1.0;
  while (edge < f1) edge *= u;
  edge = edge / u * h;

  // First bin above f1 / 10^0.05, which is the lower edge of a third-octave band centred on f1.
  long k = static_cast<long>(f1 / std::pow(10.0, 0.05) / df) + 1;
  double sum = 0.0;
  int start = 0;
  double f = f1;
  for (int j = 0; j < kDisplayPoints; ++j, f *= q) {
    // Once a point passes the band edge, every point since start gets the closed band's summed
    // level.
    if (f > edge) {
      const float level = Db(sum);
      for (int p = j - 1; p >= start; --p) out[p] = level;
      edge *= u;
      sum = 0.0;
      start = j;
    }
    // In the dense part, all bins below f are added. Below it, at most one bin is added per point.
    if (f >= dense) {
      while (k <= half && k * df < f) sum += d[static_cast<std::size_t>(k++)];
    } else if (k <= half && f > k * df) {
      sum += d[static_cast<std::size_t>(k++)];
    }
  }
  // The last band runs to the end of the curve.
  const float level = Db(sum);
  for (int p = start; p < kDisplayPoints; ++p) out[p] = level;
  for (float& v : out) v += offset;
}

void ApplyHold(std::span<float> held, std::span<const float> fresh, bool max_hold, bool min_hold,
               bool reset) {
  const std::size_t n = std::min(held.size(), fresh.size());
  // Max hold takes precedence over min hold, and reset or no hold copies. Only the first
  // min(sizes) entries are touched.
  if (max_hold && !reset) {
    for (std::size_t i = 0; i < n; ++i) held[i] = std::max(held[i], fresh[i]);
  } else if (min_hold && !reset) {
    for (std::size_t i = 0; i < n; ++i) held[i] = std::min(held[i], fresh[i]);
  } else {
    std::copy_n(fresh.begin(), n, held.begin());
  }
}

}  // namespace vorn
