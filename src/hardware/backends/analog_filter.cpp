#include "hardware/backends/analog_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vorn {
namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// The response is exact to this fraction of the rate; the band above it is free for the
// FIR to turn the response real at half the rate, as every sampled response must be.
constexpr double kBandEdge = 0.46;
// Weight of the free band: just enough to keep the response there bounded.
constexpr double kFreeBandWeight = 1e-10;
constexpr int kGrid = 2048;

cd Evaluate(const AnalogPoly& p, cd s) {
  cd r = 0;
  for (std::size_t i = p.size(); i-- > 0;) r = r * s + p[i];
  return r;
}

// Solves the symmetric positive definite system a x = b in place (b becomes x); false when
// a is not positive definite to working precision.
bool SolveCholesky(std::vector<double>& a, std::vector<double>& b, int n) {
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    a[j * n + j] = d;
    for (int i = j + 1; i < n; ++i) {
      double t = a[i * n + j];
      for (int k = 0; k < j; ++k) t -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = t / d;
    }
  }
  for (int i = 0; i < n; ++i) {
    double t = b[i];
    for (int k = 0; k < i; ++k) t -= a[i * n + k] * b[k];
    b[i] = t / a[i * n + i];
  }
  for (int i = n; i-- > 0;) {
    double t = b[i];
    for (int k = i + 1; k < n; ++k) t -= a[k * n + i] * b[k];
    b[i] = t / a[i * n + i];
  }
  return true;
}

// First- and second-order factors in z^-1 with real coefficients, 1 + c1 z^-1 + c2 z^-2,
// whose roots are e^(r / rate) for the analog roots r.
std::vector<std::array<double, 3>> MappedFactors(const std::vector<cd>& roots, double rate) {
  std::vector<std::array<double, 3>> out;
  std::vector<double> real;
  for (const cd& r : roots) {
    const cd z = std::exp(r / rate);
    const double tiny = 1e-9 * std::max(std::abs(r), 1.0);
    if (std::abs(r.imag()) <= tiny) {
      real.push_back(z.real());
    } else if (r.imag() > 0) {  // its conjugate is the other root of the pair
      out.push_back({1.0, -2.0 * z.real(), std::norm(z)});
    }
  }
  for (std::size_t i = 0; i < real.size(); i += 2) {
    if (i + 1 < real.size())
      out.push_back({1.0, -(real[i] + real[i + 1]), real[i] * real[i + 1]});
    else
      out.push_back({1.0, -real[i], 0.0});
  }
  return out;
}

// acc[i] = sum over k of taps[k] * src[i - k], i < m (src points at the newest input of
// the tile's first output). Built for the wide vector units too where the processor has
// them: this loop is most of the lab's cost.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("arch=haswell", "default")))
#endif
void FirTile(const double* taps, int ntaps, const double* src, double* acc, std::size_t m) {
  for (int k = 0; k < ntaps; ++k) {
    const double c = taps[k];
    const double* in = src - k;
    for (std::size_t i = 0; i < m; ++i) acc[i] += c * in[i];
  }
}

}  // namespace

cd AnalogResponse::Rational(double hz) const {
  const cd s(0.0, 2 * kPi * hz);
  cd r = 1.0;
  for (const Factor& f : factors) r *= Evaluate(f.num, s) / Evaluate(f.den, s);
  return r;
}

cd AnalogResponse::At(double hz) const {
  return Rational(hz) * std::polar(1.0, -2 * kPi * hz * delay);
}

bool AnalogResponse::Dynamic() const {
  for (const Factor& f : factors)
    if (f.num.size() > 1 || f.den.size() > 1) return true;
  return false;
}

std::vector<cd> PolynomialRoots(AnalogPoly p) {
  while (!p.empty() && p.back() == 0) p.pop_back();
  std::vector<cd> roots;
  std::size_t lead = 0;
  while (lead + 1 < p.size() && p[lead] == 0) {
    roots.emplace_back(0.0);
    ++lead;
  }
  p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(lead));
  const int n = static_cast<int>(p.size()) - 1;
  if (n < 1) return roots;
  // Scale s so that the roots lie around the unit circle, make the polynomial monic, then
  // Durand-Kerner iterations from points spread on that circle.
  const double scale = std::pow(std::abs(p[0] / p[n]), 1.0 / n);
  std::vector<double> q(p.size());
  for (int i = 0; i <= n; ++i) q[i] = p[i] * std::pow(scale, i - n) / p[n];
  std::vector<cd> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::polar(1.0, 0.4 + 2 * kPi * i / n);
  for (int it = 0; it < 2000; ++it) {
    double moved = 0;
    for (int i = 0; i < n; ++i) {
      cd den = 1.0;
      for (int j = 0; j < n; ++j)
        if (j != i) den *= x[i] - x[j];
      cd v = 0;
      for (int k = n; k >= 0; --k) v = v * x[i] + q[k];
      const cd step = v / den;
      x[i] -= step;
      moved = std::max(moved, std::abs(step));
    }
    if (moved < 1e-15) break;
  }
  for (const cd& r : x) roots.push_back(r * scale);
  return roots;
}

AnalogFilter::AnalogFilter(const AnalogResponse& h, double rate) {
  if (!(rate > 0)) throw std::invalid_argument("AnalogFilter: rate must be positive");
  double whole = std::floor(h.delay * rate);
  double fraction = h.delay * rate - whole;
  if (fraction < 1e-9) fraction = 0;
  if (fraction > 1 - 1e-9) fraction = 0, whole += 1;
  line_.assign(static_cast<std::size_t>(whole), 0.0);

  if (fraction == 0 && !h.Dynamic()) {
    gain_ = h.Rational(0).real();
    return;
  }
  std::vector<cd> poles, zeros;
  for (const auto& f : h.factors) {
    for (const cd& r : PolynomialRoots(f.den)) poles.push_back(r);
    for (const cd& r : PolynomialRoots(f.num)) zeros.push_back(r);
  }
  const auto den = MappedFactors(poles, rate);
  const auto num = MappedFactors(zeros, rate);
  sections_.resize(std::max(den.size(), num.size()));
  for (std::size_t i = 0; i < den.size(); ++i)
    std::copy(den[i].begin(), den[i].end(), sections_[i].a);
  for (std::size_t i = 0; i < num.size(); ++i)
    std::copy(num[i].begin(), num[i].end(), sections_[i].b);
  if (!sections_.empty()) {
    // Give the recursive part the device's gain where the device passes most, so the FIR
    // stays near unity.
    double best = -1, at = 0;
    for (double f = 10; f < 0.45 * rate; f *= 1.05) {
      const double m = std::abs(h.Rational(f));
      if (m > best) best = m, at = f;
    }
    const double k = best / std::abs(RecursiveResponse(2 * kPi * at / rate));
    if (std::isfinite(k) && k > 0)
      for (double& b : sections_[0].b) b *= k;
  }
  DesignFir(h, rate, fraction);
  history_.assign(kTaps - 1, 0.0);
}

cd AnalogFilter::RecursiveResponse(double w) const {
  const cd z1 = std::polar(1.0, -w), z2 = z1 * z1;
  cd r = 1.0;
  for (const Section& s : sections_)
    r *= (s.b[0] + s.b[1] * z1 + s.b[2] * z2) / (s.a[0] + s.a[1] * z1 + s.a[2] * z2);
  return r;
}

// Weighted least squares over a dense grid: the taps minimise the relative error between
// FIR times recursive part and the analog response (with the delay's fraction) up to the
// band edge.
void AnalogFilter::DesignFir(const AnalogResponse& h, double rate, double fraction) {
  const int n = kTaps;
  std::vector<double> t(n, 0.0), r(n, 0.0);
  for (double free_weight = kFreeBandWeight;; free_weight *= 100) {
    std::fill(t.begin(), t.end(), 0.0);
    std::fill(r.begin(), r.end(), 0.0);
    for (int g = 0; g < kGrid; ++g) {
      const double w = kPi * (g + 0.5) / kGrid;
      const double hz = w * rate / (2 * kPi);
      const cd target = h.Rational(hz) * std::polar(1.0, -w * fraction) / RecursiveResponse(w);
      const double weight =
          (hz <= kBandEdge * rate ? 1.0 : free_weight) / std::max(std::norm(target), 1e-300);
      const cd rot = std::polar(1.0, w);
      cd c = 1.0;                               // e^(j w m)
      cd e = std::polar(1.0, -w * kLookahead);  // e^(j w (m - K))
      for (int m = 0; m < n; ++m) {
        t[m] += weight * c.real();
        r[m] += weight * (target * e).real();
        c *= rot;
        e *= rot;
      }
    }
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i * n + j] = t[std::abs(i - j)];
    std::vector<double> x = r;
    if (SolveCholesky(a, x, n)) {
      fir_ = x;
      return;
    }
    if (free_weight > 1) throw std::runtime_error("AnalogFilter: design failed");
  }
}

void AnalogFilter::RunFir(double* x, std::size_t n) {
  constexpr std::size_t kTile = 256;
  const std::size_t keep = kTaps - 1;
  work_.resize(keep + n);
  std::copy(history_.begin(), history_.end(), work_.begin());
  std::copy(x, x + n, work_.begin() + static_cast<std::ptrdiff_t>(keep));
  const double* taps = fir_.data();
  for (std::size_t i0 = 0; i0 < n; i0 += kTile) {
    const std::size_t m = std::min(kTile, n - i0);
    // A local accumulator the compiler knows apart from the input: the tap loop vectorises.
    alignas(64) double acc[kTile] = {};
    FirTile(taps, kTaps, work_.data() + keep + i0, acc, m);
    std::copy(acc, acc + m, x + i0);
  }
  const auto last = work_.begin() + static_cast<std::ptrdiff_t>(n);  // the newest keep inputs
  std::copy(last, last + static_cast<std::ptrdiff_t>(keep), history_.begin());
}

void AnalogFilter::Process(double* x, std::size_t n) {
  if (fir_.empty()) {
    if (gain_ != 1.0)
      for (std::size_t i = 0; i < n; ++i) x[i] *= gain_;
  } else {
    RunFir(x, n);
  }
  for (Section& s : sections_) {
    const double b0 = s.b[0], b1 = s.b[1], b2 = s.b[2], a1 = s.a[1], a2 = s.a[2];
    double z1 = s.z1, z2 = s.z2;
    for (std::size_t i = 0; i < n; ++i) {
      const double in = x[i];
      const double out = b0 * in + z1;
      z1 = b1 * in - a1 * out + z2;
      z2 = b2 * in - a2 * out;
      x[i] = out;
    }
    // A state decaying through a long silence would reach subnormal numbers, which cost a
    // hundred times the arithmetic: it is silence by then.
    s.z1 = std::abs(z1) < 1e-200 ? 0.0 : z1;
    s.z2 = std::abs(z2) < 1e-200 ? 0.0 : z2;
  }
  if (!line_.empty()) {
    const std::size_t len = line_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const double out = line_[line_pos_];
      line_[line_pos_] = x[i];
      x[i] = out;
      line_pos_ = line_pos_ + 1 == len ? 0 : line_pos_ + 1;
    }
  }
}

void AnalogFilter::Reset() {
  std::fill(history_.begin(), history_.end(), 0.0);
  for (Section& s : sections_) s.z1 = s.z2 = 0;
  std::fill(line_.begin(), line_.end(), 0.0);
  line_pos_ = 0;
}

}  // namespace vorn
