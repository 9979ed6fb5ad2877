#pragma once
// A sinusoidal measurement made of analytic values (no hardware, no clock), shared by the
// file tests and the byte fixtures.

#include <cmath>
#include <complex>

#include "sine/sine_curves.h"
#include "sine/sine_file.h"

namespace vorn::test {

// A second-order high-pass at 60 Hz with a little 2nd and 3rd harmonic, 1/6 octave from
// 20 Hz to 20 kHz; `ohm` gives a speaker-like impedance instead.
inline SinMeasurement AnalyticSinMeasurement(bool ohm = false) {
  SinMeasurement m;
  m.name = ohm ? "fixture.sini" : "fixture.sin";
  m.notes = "analytic fixture";
  TSinSettings& s = m.settings;
  s.FreqMin = 20.0f;
  s.FreqMax = 20000.0f;
  s.Unit = ohm ? kSinOhm : kSinDbv;
  s.Date = 46000.5;
  s.Smoothing = 2;
  const auto plan = SinFrequencyPlan(s.FreqMin, s.FreqMax, s.Resolution);
  m.steps = SinStepTableFor(plan);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const double f = plan[i];
    const std::complex<double> jw(0.0, f / 60.0);
    std::complex<double> h = ohm ? 6.0 + 30.0 / (1.0 + 4.0 * (jw - 1.0 / jw)) * 1.0
                                 : 0.775 * jw * jw / (1.0 + jw * 1.41421356 + jw * jw);
    m.results.Fundamental[i] = {plan[i], static_cast<float>(h.real()),
                                static_cast<float>(h.imag())};
    if (ohm) continue;
    for (int k = 2; k <= 5; ++k) {
      if (k * f > 22338.0) continue;
      const std::complex<double> hk = h * std::pow(0.1, k) / (1.0 + f / 5000.0);
      m.results.Harmonics[k - 2][i] = {plan[i], static_cast<float>(hk.real()),
                                       static_cast<float>(hk.imag())};
    }
  }
  for (int j = 0; j < m.steps.Count; ++j)
    m.steps.Steps[j].Range = static_cast<std::int16_t>(j % 3 - 1);
  SinCurveOptions o;
  o.smooth = false;
  m.curve = BuildSinCurve(m.results.Fundamental, s, o).curve;
  return m;
}

}  // namespace vorn::test
