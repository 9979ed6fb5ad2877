#include "sweep/sweep_distortion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/fft.h"
#include "mls/mls_views.h"
#include "sweep/sweep_signal.h"

namespace vorn {
namespace {

// |X| of h (n samples, a power of two) at every bin up to n / 2.
std::vector<double> Magnitudes(std::vector<float> re) {
  const int n = static_cast<int>(re.size());
  std::vector<float> im(re.size(), 0.0f);
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  std::vector<double> mag(static_cast<std::size_t>(n / 2 + 1));
  for (std::size_t k = 0; k < mag.size(); ++k) mag[k] = std::hypot(re[k], im[k]);
  return mag;
}

// A response of h samples resolves a frequency from this bin of its transform up.
constexpr double kResolvedBins = 4.0;

// Linear interpolation between the bins around f.
double MagnitudeAt(const std::vector<double>& mag, double f, double rate, int n) {
  const double x = f * n / rate;
  const std::size_t i = static_cast<std::size_t>(x);
  if (i + 1 >= mag.size()) return mag.back();
  const double w = x - static_cast<double>(i);
  return mag[i] * (1.0 - w) + mag[i + 1] * w;
}

}  // namespace

HarmonicBand HarmonicBandOf(const TSweepResult& r, const TSweepSettings& s, int k) {
  if (k < 2 || k > 1 + kSweepHarmonics) throw std::invalid_argument("harmonic 2 ... 5");
  const int h = r.harmonic_size;
  if (r.Empty() || h <= kSweepLead || h > r.N) throw std::invalid_argument("no sweep result");
  const SweepPlan plan = PlanSweep(s);
  return {std::max(plan.FullLevelLow(), kResolvedBins * s.Rate / h), plan.FullLevelHigh() / k};
}

std::vector<double> HarmonicRatios(const TSweepResult& r, const TSweepSettings& s, int k,
                                   std::span<const double> fundamentals) {
  const HarmonicBand band = HarmonicBandOf(r, s, k);
  const int h = r.harmonic_size;
  // The linear response cut to the harmonic responses' length, laid out as they are.
  std::vector<float> lin(static_cast<std::size_t>(h));
  for (int i = 0; i < h - kSweepLead; ++i)
    lin[static_cast<std::size_t>(i)] = r.linear[static_cast<std::size_t>(i)];
  for (int j = 0; j < kSweepLead; ++j)
    lin[static_cast<std::size_t>(h - kSweepLead + j)] =
        r.linear[static_cast<std::size_t>(r.N - kSweepLead + j)];
  const std::vector<double> m1 = Magnitudes(std::move(lin));
  const std::vector<double> mk = Magnitudes(r.harmonics[static_cast<std::size_t>(k - 2)]);
  std::vector<double> out;
  out.reserve(fundamentals.size());
  for (double f : fundamentals) {
    if (!(f >= band.lo && f <= band.hi)) {
      out.push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    const double base = MagnitudeAt(m1, f, s.Rate, h);
    out.push_back(base > 0.0 ? MagnitudeAt(mk, k * f, s.Rate, h) / base
                             : std::numeric_limits<double>::quiet_NaN());
  }
  return out;
}

TCurveRecord HarmonicDistortionCurve(const TSweepResult& r, const TSweepSettings& s, int k,
                                     float f1, float f2) {
  const HarmonicBand band = HarmonicBandOf(r, s, k);
  TCurveRecord c;
  c.Axis = 1;
  c.UnitCode = kUnitDb;
  c.XKind = kXLog;
  c.Shown = 1;
  // The grid's ends inside the band, so its first and last points are measured.
  const float lo = std::max(f1, static_cast<float>(band.lo) * (1.0f + 1e-6f));
  const float hi = std::min(f2, static_cast<float>(band.hi) * (1.0f - 1e-6f));
  if (!(lo < hi)) {
    c.FirstX = c.LastX = 0.0f;  // empty: nothing measured within f1 ... f2
    c.Points.fill(0.0f);
    return c;
  }
  c.FirstX = lo;
  c.LastX = hi;
  std::vector<double> grid(kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i)
    grid[static_cast<std::size_t>(i)] = GridFrequency(lo, hi, i);
  const std::vector<double> ratio = HarmonicRatios(r, s, k, grid);
  for (int i = 0; i < kCurvePoints; ++i) {
    const double v = ratio[static_cast<std::size_t>(i)];
    c.Points[static_cast<std::size_t>(i)] =
        v > 0.0 ? static_cast<float>(20.0 * std::log10(v)) : kNoDistortionDb;
  }
  return c;
}

}  // namespace vorn
