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

int SweepTransformSize(const SweepPlan& plan) {
  const double responses =
      plan.HarmonicOffset(1 + kSweepHarmonics) + plan.tail_samples + 2 * kSweepLead;
  return PowerOfTwoAtLeast(std::max(plan.sweep_samples, static_cast<int>(std::ceil(responses))));
}

SweepInverse::SweepInverse(const SweepPlan& plan, std::span<const std::int16_t> excitation)
    : plan_(plan), m_(SweepTransformSize(plan)) {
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
  const std::size_t half = m / 2;
  response.assign(m, 0.0f);
  std::vector<float> im(m, 0.0f);
  // The capture folded onto M samples: circular convolution of the folded capture with
  // the sweep is the device's response folded the same way, which leaves every response
  // where it is as long as they all fit into M together (SweepTransformSize).
  for (std::size_t i = 0; i < capture.size(); ++i) response[i % m] += capture[i];
  RealFFT(m_, response.data(), im.data());
  // H = Y / X, bins 1 ... M/2 - 1 (both spectra carry the real transform's factor 2, which
  // the division takes out; the DC and middle bins are zero).
  for (std::size_t k = 1; k < half; ++k) {
    const float a = response[k], b = im[k];
    const float c = re_[k], d = im_[k];
    response[k] = a * c - b * d;
    im[k] = a * d + b * c;
  }
  response[0] = im[0] = 0.0f;
  response[half] = im[half] = 0.0f;
  // Back to time by one transform of half the size: with E and O the transforms of the
  // even and odd samples, H[k] = E[k] + W^k O[k] and H[k + M/2] = E[k] - W^k O[k] =
  // conj(H[M/2 - k]), so Z = E + i O comes from H alone, and its inverse holds the even
  // samples in its real part and the odd ones in its imaginary part. W^k = e^(-i 2 pi k/M).
  const Twiddles& full = TwiddlesFor(m_);
  std::vector<float> zr(half), zi(half);
  for (std::size_t k = 0; k < half; ++k) {
    const std::size_t j = half - k;  // conj(H[M/2 - k]); j = M/2 for k = 0
    const double hr = response[k], hi = im[k];
    const double cr = response[j], ci = -im[j];
    const double er = 0.5 * (hr + cr), ei = 0.5 * (hi + ci);
    // O = (H - conj(H[M/2 - k])) W^-k / 2, W^-k = cos + i sin of 2 pi k / M.
    const double dr = 0.5 * (hr - cr), di = 0.5 * (hi - ci);
    const double c = full.Cos[k], s = full.Sin[k];
    const double orr = dr * c - di * s, oi = dr * s + di * c;
    zr[k] = static_cast<float>(er - oi);  // E + i O
    zi[k] = static_cast<float>(ei + orr);
  }
  const Twiddles& t = TwiddlesFor(static_cast<int>(half));
  InverseFFT(static_cast<int>(half), zr.data(), zi.data(), t.Sin.data(), t.Cos.data());
  // InverseFFT leaves M/2 times the real part and minus M/2 times the imaginary part.
  const float scale = 1.0f / static_cast<float>(half);
  for (std::size_t n = 0; n < half; ++n) {
    response[2 * n] = zr[n] * scale;
    response[2 * n + 1] = -zi[n] * scale;
  }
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
