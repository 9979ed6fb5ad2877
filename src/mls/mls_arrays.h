#pragma once
// The result arrays of the MLS technique: the impulse response, the gated and windowed
// spectrum and the array of the current time view, all of the measurement size N.

#include <cstdint>
#include <vector>

namespace vorn {

struct TMlsArrays {
  int N = 0;
  std::vector<float> impulse_re, impulse_im;    // time-domain response
  std::vector<float> spectrum_re, spectrum_im;  // bin k at k * fs / N
  std::vector<float> time_view;                 // step, Schroeder or ETC
  float peak_impulse = 0.0f;                    // largest |impulse_re|
  bool calibrated = false;                      // the last spectrum step applied a calibration file

  // Sizes every array for n (contents zeroed when the size changes).
  void Resize(int n);
  // Largest |impulse_re[k]| into peak_impulse.
  void RecomputePeak();

  friend bool operator==(const TMlsArrays&, const TMlsArrays&) = default;
};

}  // namespace vorn
