/*
 * Presents a sweep's linear response through the MLS views. SweepViewSettings derives view
 * settings from the sweep settings, SweepViewArrays computes the spectrum of the result under
 * those settings, and SweepLinearDocument wraps both with the stored curve.
 */
#include "sweep/sweep_views.h"

#include <algorithm>
#include <stdexcept>

#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"

namespace vorn {

TMlsSettings SweepViewSettings(const TSweepSettings& s) {
  TMlsSettings v = DefaultMlsSettings();
  SetMlsSize(v, s.Size);
  SetMlsRate(v, s.Rate);
  v.Channel = s.Channel;
  v.Unit = s.Unit;
  v.RelRef = s.RelRef;
  v.Averages = s.Averages;
  v.Date = s.Date;
  // A rectangular window over every sample lets the spectrum use the whole response unweighted.
  v.Window = kWinRectangular;
  v.WindowStart = 0;
  v.WindowStop = s.Size - 1;
  return v;
}

TMlsArrays SweepViewArrays(const TSweepResult& r, const TMlsSettings& view) {
  if (view.Size != r.N || static_cast<int>(r.linear.size()) != r.N)
    throw std::invalid_argument("sweep view: the view's size is not the response's");
  // A sweep measures no impedance, so the Ohm unit is refused before any spectrum is computed.
  if (view.Unit == kMlsOhm) throw std::invalid_argument("sweep view: no impedance from a sweep");
  TMlsArrays a;
  a.Resize(r.N);
  std::copy(r.linear.begin(), r.linear.end(), a.impulse_re.begin());
  ComputeSpectrum(a, view, std::nullopt, MlsImpedanceBoard{});
  return a;
}

MlsDocument SweepLinearDocument(const SweepDocument& d) {
  MlsDocument m;
  m.name_notes = d.name_notes;
  m.settings = d.view;
  m.arrays = SweepViewArrays(d.result, d.view);
  m.curve = StoredMagnitudeCurve(m.arrays, m.settings);
  m.version = d.version;
  m.version_text = d.version_text;
  return m;
}

}  // namespace vorn
