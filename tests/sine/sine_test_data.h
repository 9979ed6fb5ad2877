#pragma once
// A sinusoidal measurement made of analytic values (no hardware, no clock), shared by the
// file tests and the byte fixtures.

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "damaged_files.h"
#include "files/file_header.h"
#include "record_bytes.h"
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

// A version-4 file: old header, text block, acquisition block (response files), settings
// block and tables of 536 entries (real, imaginary, frequency).
inline std::vector<std::uint8_t> V4SinFile(bool imp, bool distortion, int entries) {
  RecordWriter w;
  WriteFileHeader(w);
  auto b = w.Take();
  b.resize(256);
  SetVersionText(b, "4.10");
  b.resize(316, 0);
  if (!imp) {
    std::uint8_t acq[18] = {};
    acq[2] = 1;  // acoustic: dBSPL
    const float top = 100.0f;
    std::memcpy(acq + 13, &top, 4);
    b.insert(b.end(), acq, acq + 18);
  }
  std::vector<std::uint8_t> st(imp ? 26 : 34, 0);
  Put(st, 0, 50.0f);     // first frequency
  Put(st, 4, 20000.0f);  // highest
  Put(st, 8, 20.0f);     // lowest
  if (!imp) {
    Put(st, 12, 20.0f);  // rise
    st[16] = distortion ? 1 : 0;
  }
  b.insert(b.end(), st.begin(), st.end());
  for (int table = 0; table < (distortion ? 3 : 1); ++table) {
    RecordWriter t;
    for (int i = 0; i < 536; ++i) {
      const bool used = i < entries;
      t.F32(used ? 0.1f * (table + 1) : 0.0f);
      t.F32(used ? -0.01f : 0.0f);
      t.F32(used ? 20.0f * std::pow(1.1f, static_cast<float>(i)) : 0.0f);
    }
    const auto tb = t.Take();
    b.insert(b.end(), tb.begin(), tb.end());
  }
  return b;
}

}  // namespace vorn::test
