// The virtual lab's room: its impulse response, and the device that plays it, a uniformly
// partitioned convolution (overlap-save) whose output lags one partition.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>

#include "core/fft.h"
#include "hardware/backends/lab_room.h"

namespace vorn {

std::vector<double> LabRoomImpulse(const LabRoom& room, double rate) {
  if (!(room.t60 > 0) || !(rate > 0)) throw std::invalid_argument("LabRoomImpulse: bad room");
  // The tail runs until its energy is 120 dB down: two reverberation times.
  const auto length = static_cast<std::size_t>(std::ceil(2 * room.t60 * rate)) + 1;
  std::vector<double> h(length, 0.0);
  // Frames of noise with a flat spectrum and random phases: every band holds the same
  // share of every frame's energy, so each band decays as the envelope does.
  const int frame = kLabRoomFrame;
  const Twiddles& t = TwiddlesFor(frame);
  std::mt19937_64 rng(kLabRoomSeed + static_cast<std::uint64_t>(room.position - 1));
  std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);
  std::vector<float> re(frame), im(frame);
  for (std::size_t start = 1; start < length; start += frame) {
    std::fill(re.begin(), re.end(), 0.0f);
    std::fill(im.begin(), im.end(), 0.0f);
    for (int k = 1; k < frame / 2; ++k) {
      const double p = phase(rng);
      re[k] = re[frame - k] = static_cast<float>(std::cos(p));
      im[k] = static_cast<float>(std::sin(p));
      im[frame - k] = -im[k];
    }
    InverseFFT(frame, re.data(), im.data(), t.Sin.data(), t.Cos.data());
    for (int k = 0; k < frame && start + k < length; ++k) h[start + k] = re[k];
  }
  const double r = std::pow(10.0, -6.0 / (room.t60 * rate));  // energy ratio per sample
  const double step = std::sqrt(r);
  double a = 1.0, tail = 0.0;
  for (std::size_t k = 1; k < length; ++k) {
    h[k] *= a;
    tail += h[k] * h[k];
    a *= step;
  }
  // Unit energy in all, split by the direct-to-reverberant ratio.
  const double direct = 1.0 / (1.0 + std::pow(10.0, -room.drr / 10.0));
  h[0] = std::sqrt(direct);
  const double k = std::sqrt((1.0 - direct) / tail);
  for (std::size_t i = 1; i < length; ++i) h[i] *= k;
  return h;
}

RoomDevice::RoomDevice(const LabRoom& room, double rate)
    : h_(LabRoomImpulse(room, rate)), rate_(rate) {
  const int m = 2 * kPartition;
  const Twiddles& t = TwiddlesFor(m);
  for (std::size_t start = 0; start < h_.size(); start += kPartition) {
    std::vector<float> re(m, 0.0f), im(m, 0.0f);
    const std::size_t end = std::min(h_.size(), start + kPartition);
    for (std::size_t k = start; k < end; ++k) re[k - start] = static_cast<float>(h_[k]);
    FFT(m, re.data(), im.data(), t.Sin.data(), t.Cos.data());
    parts_re_.push_back(std::move(re));
    parts_im_.push_back(std::move(im));
  }
  Reset();
}

void RoomDevice::Reset() {
  const std::size_t m = 2 * kPartition;
  history_re_.assign(parts_re_.size(), std::vector<float>(m, 0.0f));
  history_im_.assign(parts_re_.size(), std::vector<float>(m, 0.0f));
  newest_ = 0;
  input_.assign(m, 0.0);
  output_.assign(kPartition, 0.0);
  fill_ = 0;
}

void RoomDevice::Process(double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const double in = x[i];
    x[i] = output_[fill_];
    input_[kPartition + fill_] = in;
    if (++fill_ == kPartition) {
      Convolve();
      fill_ = 0;
    }
  }
}

void RoomDevice::Convolve() {
  const int m = 2 * kPartition;
  const Twiddles& t = TwiddlesFor(m);
  // The newest spectrum covers the last two input partitions (overlap-save).
  newest_ = (newest_ + history_re_.size() - 1) % history_re_.size();
  std::vector<float>& xr = history_re_[newest_];
  std::vector<float>& xi = history_im_[newest_];
  for (int k = 0; k < m; ++k) {
    xr[k] = static_cast<float>(input_[k]);
    xi[k] = 0.0f;
  }
  FFT(m, xr.data(), xi.data(), t.Sin.data(), t.Cos.data());
  std::vector<float> yr(m, 0.0f), yi(m, 0.0f);
  for (std::size_t p = 0; p < parts_re_.size(); ++p) {
    const std::size_t slot = (newest_ + p) % history_re_.size();
    const float* ar = history_re_[slot].data();
    const float* ai = history_im_[slot].data();
    const float* br = parts_re_[p].data();
    const float* bi = parts_im_[p].data();
    for (int k = 0; k < m; ++k) {
      yr[k] += ar[k] * br[k] - ai[k] * bi[k];
      yi[k] += ar[k] * bi[k] + ai[k] * br[k];
    }
  }
  InverseFFT(m, yr.data(), yi.data(), t.Sin.data(), t.Cos.data());
  for (int k = 0; k < kPartition; ++k) output_[k] = yr[kPartition + k] / m;
  std::copy(input_.begin() + kPartition, input_.end(), input_.begin());
}

std::complex<double> RoomDevice::SampledResponse(double hz) const {
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate_);
  std::complex<double> z = 1.0, sum = 0.0;
  for (double v : h_) {
    sum += v * z;
    z *= step;
  }
  return sum;
}

}  // namespace vorn
