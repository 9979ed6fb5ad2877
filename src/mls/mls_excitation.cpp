#include "mls/mls_excitation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/filters.h"

namespace vorn {
namespace {

std::int16_t Saturate(double v) {
  const double r = std::nearbyint(v);  // ties to even
  return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// Fraction of the board rate at which the anti-imaging filter cuts off.
double ConditioningCutoff(int b) {
  switch (b) {
    case 2:
      return 1.0 / 6.0;
    case 4:
      return 1.0 / 12.0;
    case 6:
      return 1.0 / 18.0;
    default:
      return 1.0 / 3.0;
  }
}

}  // namespace

void ConditionExcitation(std::span<std::int16_t> buffer, int b, float amplitude_factor) {
  if (b != 1 && !buffer.empty()) {
    const double k = std::tan(std::numbers::pi * ConditioningCutoff(b));
    const double an[3] = {k * k, 0.0, 0.0};
    const double ad[3] = {k * k, std::sqrt(2.0) * k, 1.0};
    double bz[3], az[3];
    BilinearTransform(3, an, ad, bz, az);
    constexpr std::size_t kWrap = 11;
    std::array<std::int16_t, kWrap> head{};
    const std::size_t nh = std::min(kWrap, buffer.size());
    std::copy_n(buffer.begin(), nh, head.begin());
    double w1 = 0.0, w2 = 0.0;  // direct form II state
    auto step = [&](double x) {
      const double w = x - az[1] * w1 - az[2] * w2;
      const double y = bz[0] * w + bz[1] * w1 + bz[2] * w2;
      w2 = w1;
      w1 = w;
      return y;
    };
    for (std::int16_t& s : buffer) s = Saturate(step(s));
    for (std::size_t i = 0; i < nh; ++i) buffer[i] = Saturate(step(head[i]));
  }
  if (amplitude_factor < 1.0f)
    for (std::int16_t& s : buffer) s = Saturate(static_cast<double>(s) * amplitude_factor);
}

void ImpulseStimulus(std::span<std::int16_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::int16_t{0});
  if (!buffer.empty()) buffer[0] = kImpulseStimulus;
}

double DecimationCutoff(int b) {
  switch (b) {
    case 2:
      return 10500.0;
    case 4:
      return 5000.0;
    case 6:
      return 3333.0;
    default:
      return 48000.0 / (4.0 * b);
  }
}

void DecimateCapture(int n_size, std::span<std::int16_t> capture, int b) {
  if (b < 1 || n_size < 2) throw std::invalid_argument("DecimateCapture: bad size or hold");
  const std::size_t L = static_cast<std::size_t>(n_size - 1) * static_cast<std::size_t>(b);
  if (capture.size() < L) throw std::invalid_argument("DecimateCapture: capture too short");
  if (b == 1) return;
  FirLowpass21(capture.data(), static_cast<int>(L), 48000.0, DecimationCutoff(b));
  // Keep board sample b*i + 1 of each chip. The short filter leaves some image energy that
  // folds back on decimation; the calibration divides it out exactly only for a flat
  // device. Taken one board sample after the chip start, the folded part lies close to
  // quadrature with the wanted one at every hold factor, so what remains after calibration
  // stays below 0.1 dB up to 0.4 fs (taken at the chip start it reaches 0.5 dB at 12 kHz).
  const std::size_t bs = static_cast<std::size_t>(b);
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(n_size); ++i)
    capture[i] = capture[i * bs + kDecimationPhase];
}

}  // namespace vorn
