#include "sweep/sweep_deconvolve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/fft.h"
#include "core/real_fft.h"

namespace vorn {
namespace {

// The taper beyond each end of the band, octaves.
constexpr double kTaperOctaves = 1.0 / 3.0;
// The inverse's guard against dividing by nearly nothing, relative to the weakest |X|^2
// of the band: small enough that the response is exact wherever the sweep left any
// energy (far below the band as well, so the guard adds no band edge that would ring).
constexpr double kGuard = 1e-8;
// Above f2 the sweep has no energy; there the guard grows with the taper to this, so what
// arrives there (noise, harmonics folded back from above half the rate) is not raised.
constexpr double kGuardAbove = 1e-2;

int PowerOfTwoAtLeast(int n) {
  int m = 16;
  while (m < n) m *= 2;
  return m;
}

// Above f2: 1 up to f2, a raised cosine over linear frequency to 0 a third of an octave
// up or at half the rate, whichever comes first (nothing to taper when f2 is half the
// rate). A smooth taper keeps the ringing it adds short, so it stays within the lead.
double TopWeight(double f, double f2, double nyquist) {
  if (f <= f2) return 1.0;
  const double end = std::min(f2 * std::exp2(kTaperOctaves), nyquist);
  if (!(f < end)) return 0.0;
  return 0.5 * (1.0 + std::cos(std::numbers::pi * (f - f2) / (end - f2)));
}

// Below f1: 1 from f1 up, a raised cosine over log frequency to 0 a third of an octave down.
double BottomWeight(double f, double f1) {
  if (f >= f1) return 1.0;
  const double octaves = std::log2(f1 / f);
  if (!(octaves < kTaperOctaves)) return 0.0;
  return 0.5 * (1.0 + std::cos(std::numbers::pi * octaves / kTaperOctaves));
}

}  // namespace

SweepInverse::SweepInverse(const SweepPlan& plan, std::span<const std::int16_t> excitation)
    : plan_(plan), m_(PowerOfTwoAtLeast(plan.Total())) {
  const std::size_t m = static_cast<std::size_t>(m_);
  re_.assign(m, 0.0f);
  im_.assign(m, 0.0f);
  const std::size_t n = std::min(excitation.size(), m);
  for (std::size_t i = 0; i < n; ++i) re_[i] = excitation[i];
  RealFFT(m_, re_.data(), im_.data());
  // The guard: a small fraction of the weakest |X|^2 inside the band (away from the
  // fades), so the inverse is exact there and bounded where the sweep has no energy.
  const double lo = plan_.f1 * std::exp2(kSweepFadeInOctaves);
  const double hi = plan_.f2 * std::exp2(-kSweepFadeOutOctaves);
  double weakest = 0.0;
  for (std::size_t k = 1; k < m / 2; ++k) {
    const double f = static_cast<double>(k) * plan_.rate / m_;
    if (f < lo || f > hi) continue;
    const double p = static_cast<double>(re_[k]) * re_[k] + static_cast<double>(im_[k]) * im_[k];
    if (weakest == 0.0 || p < weakest) weakest = p;
  }
  weakest += std::numeric_limits<double>::min();
  for (std::size_t k = 1; k < m / 2; ++k) {
    const double f = static_cast<double>(k) * plan_.rate / m_;
    const double w = TopWeight(f, plan_.f2, plan_.rate / 2.0);
    const double a = re_[k], b = im_[k];
    const double guard = (kGuard + (1.0 - w) * kGuardAbove) * weakest;
    const double d = a * a + b * b + guard;
    // Bin k of the inverse: w conj(X) / (|X|^2 + guard); bin M - k its conjugate.
    re_[k] = static_cast<float>(w * a / d);
    im_[k] = static_cast<float>(-w * b / d);
    re_[m - k] = re_[k];
    im_[m - k] = -im_[k];
  }
  re_[0] = im_[0] = re_[m / 2] = im_[m / 2] = 0.0f;
}

void SweepInverse::Deconvolve(std::span<const float> capture, std::vector<float>& response) const {
  const std::size_t m = static_cast<std::size_t>(m_);
  response.assign(m, 0.0f);
  std::vector<float> im(m, 0.0f);
  std::copy_n(capture.begin(), std::min(capture.size(), m), response.begin());
  RealFFT(m_, response.data(), im.data());
  // Both spectra carry the real transform's factor 2, which the division takes out.
  for (std::size_t k = 1; k < m / 2; ++k) {
    const float a = response[k], b = im[k];
    const float c = re_[k], d = im_[k];
    response[k] = a * c - b * d;
    im[k] = a * d + b * c;
    response[m - k] = response[k];
    im[m - k] = -im[k];
  }
  response[0] = im[0] = response[m / 2] = im[m / 2] = 0.0f;
  const Twiddles& t = TwiddlesFor(m_);
  InverseFFT(m_, response.data(), im.data(), t.Sin.data(), t.Cos.data());
  const float scale = 1.0f / static_cast<float>(m_);
  for (float& v : response) v *= scale;
}

std::vector<float> SweepInverse::Impulse() const {
  const std::size_t m = static_cast<std::size_t>(m_);
  std::vector<float> re(m), im(m);
  // The filter's own spectrum is twice the stored one (the stored one divides a real
  // transform that carries the factor 2).
  for (std::size_t k = 0; k < m; ++k) {
    re[k] = 2.0f * re_[k];
    im[k] = 2.0f * im_[k];
  }
  const Twiddles& t = TwiddlesFor(m_);
  InverseFFT(m_, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  const float scale = 1.0f / static_cast<float>(m_);
  for (float& v : re) v *= scale;
  return re;
}

int HarmonicResponseSize(const SweepPlan& plan, int n) {
  const double gap = plan.HarmonicOffset(5) - plan.HarmonicOffset(4);
  int h = 2 * kSweepLead;
  while (h < n && 2.0 * h <= gap) h *= 2;
  return h;
}

namespace {

// n samples around `zero` of the circular response: time 0 ... n - lead - 1 first, the
// lead before time zero at the end.
std::vector<float> Cut(std::span<const float> response, std::int64_t zero, int n) {
  const std::int64_t m = static_cast<std::int64_t>(response.size());
  std::vector<float> out(static_cast<std::size_t>(n));
  auto at = [&](std::int64_t i) { return response[static_cast<std::size_t>(((i % m) + m) % m)]; };
  for (int i = 0; i < n - kSweepLead; ++i) out[static_cast<std::size_t>(i)] = at(zero + i);
  for (int j = 0; j < kSweepLead; ++j)
    out[static_cast<std::size_t>(n - kSweepLead + j)] = at(zero - kSweepLead + j);
  return out;
}

}  // namespace

void LimitBelow(std::vector<float>& h, double f1, double rate) {
  const int n = static_cast<int>(h.size());
  std::vector<float> im(h.size(), 0.0f);
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, h.data(), im.data(), t.Sin.data(), t.Cos.data());
  h[0] = im[0] = 0.0f;
  for (int k = 1; k <= n / 2; ++k) {
    const float w = static_cast<float>(BottomWeight(k * rate / n, f1));
    for (int j : {k, n - k}) {
      h[static_cast<std::size_t>(j)] *= w;
      im[static_cast<std::size_t>(j)] *= w;
    }
  }
  InverseFFT(n, h.data(), im.data(), t.Sin.data(), t.Cos.data());
  const float scale = 1.0f / static_cast<float>(n);
  for (float& v : h) v *= scale;
}

SweepResponses SeparateResponses(std::span<const float> response, const SweepPlan& plan, int n) {
  if (response.empty() || n <= kSweepLead)
    throw std::invalid_argument("sweep: nothing to separate");
  SweepResponses r;
  r.linear = Cut(response, 0, n);
  LimitBelow(r.linear, plan.f1, plan.rate);
  const int h = HarmonicResponseSize(plan, n);
  const std::int64_t m = static_cast<std::int64_t>(response.size());
  for (int k = 2; k <= 1 + kSweepHarmonics; ++k)
    r.harmonics[static_cast<std::size_t>(k - 2)] =
        Cut(response, m - std::llround(plan.HarmonicOffset(k)), h);
  for (auto& harmonic : r.harmonics) LimitBelow(harmonic, plan.f1, plan.rate);
  return r;
}

int ReferenceLag(std::span<const float> response) {
  std::size_t best = 0;
  float peak = -1.0f;
  for (std::size_t i = 0; i < response.size(); ++i) {
    const float v = std::fabs(response[i]);
    if (v > peak) {
      peak = v;
      best = i;
    }
  }
  const std::size_t m = response.size();
  return best >= m / 2 ? static_cast<int>(best) - static_cast<int>(m) : static_cast<int>(best);
}

}  // namespace vorn
