#pragma once
// Impedance curves for the T&S tests: the analytic impedance of a moving-coil driver (the
// same model the virtual lab measures) on the MLS window's logarithmic grid, and curves
// drawn point by point.

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "graph/model/curve_record.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_file.h"
#include "sine/sine_curves.h"
#include "sine/sine_file.h"
#include "sine/sine_plan.h"
#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_curve.h"

namespace vorn::test {

// A record of unit Ohm on the log grid FirstX ... LastX, point i = value(frequency i).
inline TCurveRecord OhmRecord(float first, float last, const std::function<double(double)>& value) {
  TCurveRecord r;
  r.UnitCode = kUnitOhm;
  r.XKind = kXLog;
  r.FirstX = first;
  r.LastX = last;
  const double q = std::pow(static_cast<double>(last) / first, 1.0 / kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i)
    r.Points[i] = static_cast<float>(value(first * std::pow(q, i)));
  return r;
}

// |Z| of the driver over 20 Hz ... 22339.2 Hz (or the given range).
inline TSImpedanceCurve SpeakerCurve(const SpeakerParams& p, float first = 20.0f,
                                     float last = 22339.2f) {
  return ImpedanceCurveFrom(
      OhmRecord(first, last, [&](double f) { return std::abs(SpeakerImpedance(p, f)); }));
}

// An MLS impedance measurement (4096 points) whose curve is the driver's |Z|.
inline MlsDocument SpeakerMlsDocument(const SpeakerParams& p, const std::string& notes) {
  MlsDocument d;
  d.settings.Size = 4096;
  d.settings.WindowStop = 4095;
  d.settings.Unit = kMlsOhm;
  d.arrays.Resize(4096);
  d.name_notes.Notes = notes;
  d.curve = OhmRecord(20.0f, 22339.2f, [&](double f) { return std::abs(SpeakerImpedance(p, f)); });
  return d;
}

// A stepped-sine impedance measurement (1/24 octave, 10 Hz ... 20 kHz) of the driver, its
// curve drawn in magnitude or, as saved while the phase was shown, in phase.
inline SinMeasurement SpeakerSinMeasurement(const SpeakerParams& p, const std::string& notes,
                                            bool phase_shown = false) {
  SinMeasurement m;
  m.notes = notes;
  m.settings.FreqMin = 10.0f;
  m.settings.FreqMax = 20000.0f;
  m.settings.Resolution = 3;
  m.settings.Unit = kSinOhm;
  const std::vector<float> plan =
      SinFrequencyPlan(m.settings.FreqMin, m.settings.FreqMax, m.settings.Resolution);
  m.steps = SinStepTableFor(plan);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const std::complex<double> z = SpeakerImpedance(p, plan[i]);
    m.results.Fundamental[i] = {plan[i], static_cast<float>(z.real()),
                                static_cast<float>(z.imag())};
  }
  SinCurveOptions o;
  o.phase = phase_shown;
  o.smooth = false;
  o.wrap = false;
  m.curve = BuildSinCurve(m.results.Fundamental, m.settings, o).curve;
  return m;
}

// The equivalent circuit of the driver's motional impedance: RES = Bl^2 / Rms,
// CMES = Mms / Bl^2, LCES = Cms x Bl^2.
struct SpeakerTruth {
  double mms_kg, cms_m_per_n, bl, rms;
  TSCircuit circuit;
};
inline SpeakerTruth Truth(const SpeakerParams& p) {
  constexpr double kRhoC2 = 1.18 * 344.0 * 344.0;
  SpeakerTruth t;
  t.cms_m_per_n = (p.vas / 1000.0) / (kRhoC2 * p.sd * p.sd);
  const double ws = 2.0 * std::numbers::pi * p.fs;
  t.mms_kg = 1.0 / (ws * ws * t.cms_m_per_n);
  t.rms = ws * t.mms_kg / p.qms;
  t.bl = std::sqrt(ws * t.mms_kg * p.re / p.qes);
  const double bl2 = t.bl * t.bl;
  t.circuit = {bl2 / t.rms, t.mms_kg / bl2, t.cms_m_per_n * bl2};
  return t;
}

inline double Qts(const SpeakerParams& p) {
  return 1.0 / (1.0 / p.qms + 1.0 / p.qes);
}

}  // namespace vorn::test
