/*
 * Turns a measured impulse into the displayed spectrum in a fixed order. The impulse is
 * transformed forward, divided by the calibration when one of matching length is given, and
 * converted to impedance for the unit Ohm. It then goes back to time without its DC term, is gated
 * and windowed, and is transformed forward again. The impulse and spectrum arrays of TMlsArrays
 * are reused at each stage. After ComputeSpectrum the impulse arrays hold the calibrated (or
 * impedance) impulse, and the spectrum arrays hold the gated, windowed spectrum.
 */
#include "mls/mls_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/complex.h"
#include "core/fft.h"
#include "hardware/board.h"
#include "hardware/parallel_port.h"

namespace vorn {
namespace {

// In-place forward FFT of n points, using the sine and cosine tables looked up for that size.
void Forward(int n, float* re, float* im) {
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, re, im, t.Sin.data(), t.Cos.data());
}

}  // namespace

// Complex division H / C done as H times conj(C) over |C|²; the guard keeps a zero calibration bin
// finite. Only the shortest of the four spans is processed, so any extra bins keep their values.
void ApplyCalibration(std::span<float> re, std::span<float> im, const MlsCalibration& cal) {
  const std::size_t n = std::min({re.size(), im.size(), cal.re.size(), cal.im.size()});
  for (std::size_t k = 0; k < n; ++k) {
    const float cr = cal.re[k], ci = cal.im[k], hr = re[k], hi = im[k];
    const float d = cr * cr + ci * ci + LogFloor;
    re[k] = (cr * hr + ci * hi) / d;
    im[k] = (cr * hi - ci * hr) / d;
  }
}

// Example: level 0 dB gives 1 / 1.822629 ≈ 0.548658, the reading of a calibrated wire; +6 dB
// multiplies it by about 1.995.
float MlsCalibratedDrive(float level_db) {
  return static_cast<float>(std::pow(10.0, level_db / 20.0) / kMlsCalibrationScale);
}

MlsImpedanceBoard CurrentImpedanceBoard() {
  MlsImpedanceBoard b;
  b.output_level_db = Board().OutputLevel;
  b.qc_box_model = ExternalHardware().BoxModel;
  b.sense_resistance = ExternalHardware().SenseResistor;
  return b;
}

void ConvertToImpedance(std::span<float> re, std::span<float> im, std::uint8_t impedance_mode,
                        const MlsImpedanceBoard& board) {
  ConvertToImpedanceAtDrive(re, im, impedance_mode, MlsCalibratedDrive(board.output_level_db),
                            board);
}

void ConvertToImpedanceAtDrive(std::span<float> re, std::span<float> im,
                               std::uint8_t impedance_mode, float drive,
                               const MlsImpedanceBoard& board) {
  const std::size_t n = std::min(re.size(), im.size());
  for (std::size_t k = 0; k < n; ++k) {
    const TComplex h{re[k], im[k]};
    TComplex num, den;
    // Worked case: with drive 0.548658 and H = 0.274329 (half the drive), Z = 149.65 × 0.274329 /
    // 0.274329 = 149.65 Ohm.
    if (impedance_mode == 0) {  // Z = 149.65 H / (V0 - H)
      num = CMul({149.65f, 0.0f}, h);
      den = CSub({drive, 0.0f}, h);
    } else {  // Z = Rs (V1 - H) / H
      // Box models 3 and 6 take the larger factor; every other model value takes 3.11587.
      const float q = (board.qc_box_model == 3 || board.qc_box_model == 6) ? 9.865f : 3.11587f;
      num = CMul({board.sense_resistance, 0.0f}, CSub({drive * q, 0.0f}, h));
      den = h;
    }
    // Only an exact zero counts as open; a tiny nonzero denominator still goes through CDiv and
    // can give a very large value.
    if (den.Re == 0.0f && den.Im == 0.0f) {
      re[k] = kOpenCircuitOhm;
      im[k] = 0.0f;
      continue;
    }
    const TComplex z = CDiv(num, den);
    re[k] = z.Re;
    im[k] = z.Im;
  }
}

void ComputeSpectrum(TMlsArrays& a, const TMlsSettings& s, const std::optional<MlsCalibration>& cal,
                     const MlsImpedanceBoard& board) {
  const int n = a.N;
  // Only impulse_re is size-checked; the copy and fill below also need the spectrum arrays to hold
  // at least n elements.
  if (n < 2 || static_cast<int>(a.impulse_re.size()) != n)
    throw std::invalid_argument("ComputeSpectrum: arrays not sized");
  std::copy(a.impulse_re.begin(), a.impulse_re.end(), a.spectrum_re.begin());
  std::fill(a.spectrum_im.begin(), a.spectrum_im.end(), 0.0f);
  Forward(n, a.spectrum_re.data(), a.spectrum_im.data());

  // A calibration of any other length is skipped, not partly applied, and the flag records that it
  // was skipped.
  a.calibrated =
      cal && static_cast<int>(cal->re.size()) == n && static_cast<int>(cal->im.size()) == n;
  if (a.calibrated) ApplyCalibration(a.spectrum_re, a.spectrum_im, *cal);
  // Conversion runs whether or not calibration was applied; a.calibrated is what tells the two
  // cases apart afterwards.
  if (s.Unit == kMlsOhm) ConvertToImpedance(a.spectrum_re, a.spectrum_im, s.ImpedanceMode, board);

  ImpulseFromSpectrum(a);
  GateAndWindow(a, s);
  ForwardSpectrum(a);
}

void ImpulseFromSpectrum(TMlsArrays& a) {
  const int n = a.N;
  // Back to time without the DC term.
  a.impulse_re = a.spectrum_re;
  a.impulse_im = a.spectrum_im;
  // The DC bin gets the tiny guard value instead of the measured one, which removes the offset
  // from the impulse.
  a.impulse_re[0] = LogFloor;
  a.impulse_im[0] = LogFloor;
  const Twiddles& t = TwiddlesFor(n);
  InverseFFT(n, a.impulse_re.data(), a.impulse_im.data(), t.Sin.data(), t.Cos.data());
  // The 1/N scale is applied here, after the inverse transform.
  const float inv = 1.0f / static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    a.impulse_re[k] *= inv;
    a.impulse_im[k] *= inv;
  }
  a.RecomputePeak();
}

// Half windows use the falling half of a 2m-sample window, so j = 0 weighs about 1 and j = m - 1
// weighs 0. Full windows are 0 at both ends; for example, Hanning with m = 3 gives 0, 1, 0, and
// then j = 3 keeps 1.
float GateWeight(std::uint8_t window, int m, int j) {
  if (j >= m || m < 2) return 1.0f;
  constexpr double pi2 = 2.0 * std::numbers::pi;
  const double full = static_cast<double>(m - 1);      // symmetric window over the gate
  const double half = static_cast<double>(2 * m - 1);  // falling half of a 2m window
  switch (window) {
    case kWinHalfHanning:
      return static_cast<float>(0.5 - 0.5 * std::cos(pi2 * (m + j) / half));
    case kWinHanning:
      return static_cast<float>(0.5 - 0.5 * std::cos(pi2 * j / full));
    case kWinHalfBlackman:
      return static_cast<float>(0.42 - 0.5 * std::cos(pi2 * (m + j) / half) +
                                0.08 * std::cos(2.0 * pi2 * (m + j) / half));
    case kWinBlackman:
      return static_cast<float>(0.42 - 0.5 * std::cos(pi2 * j / full) +
                                0.08 * std::cos(2.0 * pi2 * j / full));
    default:
      return 1.0f;
  }
}

void GateAndWindow(TMlsArrays& a, const TMlsSettings& s) {
  const int n = a.N;
  // Stop is clamped first so start can be clamped to it. Start 100 with stop 50 becomes start =
  // stop = 50, m = 0: one sample copied at weight 1.
  const int stop = std::clamp(s.WindowStop, 0, n - 1);
  const int start = std::clamp(s.WindowStart, 0, stop);
  const int m = stop - start;
  std::fill(a.spectrum_re.begin(), a.spectrum_re.end(), 0.0f);
  std::fill(a.spectrum_im.begin(), a.spectrum_im.end(), 0.0f);
  // The gated samples move to the front of the spectrum arrays, so the final transform treats the
  // gate's start as time zero.
  for (int j = 0; j <= m; ++j) {
    const float w = GateWeight(s.Window, m, j);
    a.spectrum_re[j] = a.impulse_re[start + j] * w;
    a.spectrum_im[j] = a.impulse_im[start + j] * w;
  }
}

void ForwardSpectrum(TMlsArrays& a) {
  Forward(a.N, a.spectrum_re.data(), a.spectrum_im.data());
}

}  // namespace vorn
