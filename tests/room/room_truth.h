#pragma once
// The closed forms of the virtual lab's room (hardware/backends/lab_room.h): a direct part
// d of the energy at t = 0 and the tail (1 - d) e^(-k t), k = 6 ln 10 / t60, from the next
// sample on.

#include <cmath>

#include "room/octave_filter.h"

namespace vorn::test {

struct AnalyticRoom {
  double t60, drr, rate;
  double Direct() const { return 1.0 / (1.0 + std::pow(10.0, -drr / 10.0)); }
  double K() const { return 6.0 * std::log(10.0) / t60; }
  // Energy before t.
  double Early(double t) const { return Direct() + (1 - Direct()) * (1 - std::exp(-K() * t)); }
  double C(double t) const { return 10.0 * std::log10(Early(t) / (1 - Early(t))); }
  double D50() const { return Early(0.05); }
  double Ts() const { return (1 - Direct()) / K(); }
  // The regression of the expected backward integral, in dB, from 0 to -10 dB: the step
  // of the direct sound, then the tail's straight line.
  double Edt() const {
    const double r = std::exp(-K() / rate);
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (long k = 0;; ++k) {
      const double y = k == 0 ? 0.0 : 10.0 * std::log10((1 - Direct()) * std::pow(r, k - 1));
      if (y < -10.0) break;
      const double t = static_cast<double>(k);
      n += 1, st += t, sy += y, stt += t * t, sty += t * y;
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    return -60.0 / (slope * rate);
  }
};

inline const char* kOctaveLabel(std::size_t band) {
  return kOctaveBandLabels[band];
}

}  // namespace vorn::test
