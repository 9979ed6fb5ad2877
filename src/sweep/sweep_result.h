#pragma once
// The result of a log-sweep measurement: the linear impulse response and the harmonic
// impulse responses 2nd ... 5th, in volts (or pascals) on the scale an MLS impulse of the
// same device at the same output level has, so both draw and compare alike.

#include <array>
#include <vector>

#include "sweep/sweep_deconvolve.h"

namespace vorn {

struct TSweepResult {
  int N = 0;  // linear response samples (sample 0 time zero, last kSweepLead before it)
  std::vector<float> linear;
  int harmonic_size = 0;                                      // samples of each harmonic response
  std::array<std::vector<float>, kSweepHarmonics> harmonics;  // 2nd ... 5th
  bool overload = false;  // a capture peak above 32700 in any pass
  int latency = 0;        // frames taken out of the capture by the alignment (last pass)

  bool Empty() const { return linear.empty(); }
  friend bool operator==(const TSweepResult&, const TSweepResult&) = default;
};

}  // namespace vorn
