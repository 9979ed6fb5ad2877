#include "room/octave_filter.h"

#include <cmath>
#include <numbers>

#include "core/fft.h"

namespace vorn {

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

double OctaveBandCentre(int index) {
  return 1000.0 * std::pow(kOctaveRatio, index - 4);
}

bool OctaveBandFits(double centre, double rate) {
  return centre * std::sqrt(kOctaveRatio) <= 0.25 * rate;
}

std::complex<double> OctaveFilterResponse(double centre, double hz, double rate) {
  const double edge = std::sqrt(kOctaveRatio);
  const double w1 = 2 * kPi * centre / edge, w2 = 2 * kPi * centre * edge;
  const double bw = w2 - w1, w02 = w1 * w2;
  // s -> (s^2 + w0^2) / (bw s) takes the prototype's poles -1 and -1/2 +- j sqrt(3)/2 to
  // the roots of s^2 - p bw s + w0^2; with the three zeros at s = 0 the response is
  // (bw s)^3 over the six poles.
  const std::complex<double> s(0.0, 2 * kPi * hz);
  std::complex<double> h = bw * s / (s * s + bw * s + w02);
  for (const std::complex<double> p : {std::complex<double>(-0.5, std::sqrt(3.0) / 2),
                                       std::complex<double>(-0.5, -std::sqrt(3.0) / 2)})
    h *= bw * s / (s * s - p * bw * s + w02);
  // A sixth-order Butterworth low-pass at 0.32 of the rate takes another 23 dB off the
  // response near half the rate, where the record's bandwidth ends: what is cut off there
  // rings before the band's signal and leaks into the lower stop band.
  const double wl = 2 * kPi * 0.32 * rate;
  const std::complex<double> u = s / wl;
  for (const double q : {0.5176380902050415, 1.4142135623730951, 1.9318516525781366})
    h /= u * u + q * u + 1.0;
  return h;
}

OctaveFilterBank::OctaveFilterBank(std::span<const float> x, double rate)
    : length_(x.size()), rate_(rate) {
  const std::size_t need = x.size() + static_cast<std::size_t>(0.5 * rate);
  size_ = 16;
  while (static_cast<std::size_t>(size_) < need) size_ *= 2;
  re_.assign(static_cast<std::size_t>(size_), 0.0f);
  im_.assign(static_cast<std::size_t>(size_), 0.0f);
  std::copy(x.begin(), x.end(), re_.begin());
  const Twiddles& t = TwiddlesFor(size_);
  FFT(size_, re_.data(), im_.data(), t.Sin.data(), t.Cos.data());
}

std::vector<double> OctaveFilterBank::Band(double centre, bool reversed) const {
  const int n = size_;
  std::vector<float> re(static_cast<std::size_t>(n), 0.0f), im(static_cast<std::size_t>(n), 0.0f);
  // Bins 1 ... n/2 - 1 and their mirror images; DC and half the rate carry nothing. Above
  // 0.45 of the rate (past the upper edge of every band that fits) the response fades to
  // zero at half the rate, so that it has no step there to ring through every band.
  for (int k = 1; k < n / 2; ++k) {
    const double hz = k * rate_ / n;
    std::complex<double> h = OctaveFilterResponse(centre, hz, rate_);
    const double fade = (hz / rate_ - 0.45) / 0.05;
    if (fade > 0) h *= 0.5 * (1 + std::cos(kPi * fade));
    if (reversed) h = std::conj(h);
    const std::complex<double> a(re_[k], im_[k]), b(re_[n - k], im_[n - k]);
    const std::complex<double> ya = a * h, yb = b * std::conj(h);
    re[k] = static_cast<float>(ya.real());
    im[k] = static_cast<float>(ya.imag());
    re[n - k] = static_cast<float>(yb.real());
    im[n - k] = static_cast<float>(yb.imag());
  }
  const Twiddles& t = TwiddlesFor(n);
  InverseFFT(n, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  std::vector<double> y(length_);
  for (std::size_t k = 0; k < length_; ++k) y[k] = re[k] / static_cast<double>(n);
  return y;
}

}  // namespace vorn
