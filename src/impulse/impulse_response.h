#pragma once
// An impulse response as the response views draw it: the time-domain response, its gated
// and windowed spectrum and the array of the time view on show, all of the same size N.
// Every technique that measures an impulse response (MLS, the log sweep) keeps its result
// in one of these, so the same views draw it.

#include <vector>

namespace vorn {

struct ImpulseResponse {
  int N = 0;
  std::vector<float> impulse_re, impulse_im;    // time-domain response
  std::vector<float> spectrum_re, spectrum_im;  // bin k at k * fs / N
  std::vector<float> time_view;                 // step, Schroeder or ETC
  float peak_impulse = 0.0f;                    // largest |impulse_re|

  // Sizes every array for n (contents zeroed when the size changes).
  void Resize(int n);
  // Largest |impulse_re[k]| into peak_impulse.
  void RecomputePeak();

  friend bool operator==(const ImpulseResponse&, const ImpulseResponse&) = default;
};

}  // namespace vorn
