#include "interchange/mls_interchange.h"

#include <algorithm>
#include <cmath>

#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"

namespace vorn {
namespace {

// Linear interpolation of a 2048-point grid curve at a fractional index.
double At(const TCurveRecord& c, double x) {
  const double clamped = std::clamp(x, 0.0, static_cast<double>(kCurvePoints - 1));
  const int i = std::min(static_cast<int>(clamped), kCurvePoints - 2);
  const double t = clamped - i;
  return c.Points[i] * (1.0 - t) + c.Points[i + 1] * t;
}

double Wrap(double deg) {
  double w = std::fmod(deg + 180.0, 360.0);
  if (w < 0.0) w += 360.0;
  return w - 180.0;
}

}  // namespace

std::vector<FrdPoint> MlsResponsePoints(const MlsDocument& doc, int per_octave, bool as_displayed) {
  const TMlsSettings& s = doc.settings;
  const TMlsArrays& a = doc.arrays;
  MlsViewContext c = ViewContextFor(s);
  MlsCurve mag = MagnitudeCurve(a.spectrum_re, a.spectrum_im, c);
  if (as_displayed) OctaveSmooth(mag.curve, s.Smoothing);
  // Unwrapped, so that interpolating between grid points never crosses a wrap.
  const MlsCurve ph = PhaseByMode(a.spectrum_re, a.spectrum_im, c, s.PhaseMode, false);
  const double ratio = GridRatio(s.StartFreq, s.StopFreq);
  const double last = GridFrequency(s.StartFreq, s.StopFreq, kCurvePoints - 1);
  std::vector<FrdPoint> points;
  for (double f : LogGridFrequencies(s.StartFreq, last, per_octave)) {
    const double x = std::log(f / s.StartFreq) / std::log(ratio);
    FrdPoint p;
    p.freq = f;
    p.value = At(mag.curve, x);
    p.phase = Wrap(At(ph.curve, x));
    p.has_phase = true;
    points.push_back(p);
  }
  return points;
}

std::vector<float> MlsImpulseSamples(const MlsDocument& doc, bool gated) {
  const TMlsArrays& a = doc.arrays;
  if (!gated) return a.impulse_re;
  TMlsArrays work = a;
  GateAndWindow(work, doc.settings);
  const int stop = std::clamp(doc.settings.WindowStop, 0, a.N - 1);
  const int start = std::clamp(doc.settings.WindowStart, 0, stop);
  work.spectrum_re.resize(static_cast<std::size_t>(stop - start + 1));
  return work.spectrum_re;
}

std::string MlsExportComment(const MlsDocument& doc, bool impedance) {
  const TMlsSettings& s = doc.settings;
  std::string c = "VORN MLS " +
                  (doc.name_notes.Name.empty() ? std::string("measurement") : doc.name_notes.Name);
  c += impedance
           ? "\nFreq [Hz]  Impedance [Ohm]  Phase [Deg]"
           : "\nFreq [Hz]  Magnitude [" +
                 std::string(s.Unit == kMlsVrms ? "dBV" : UnitName(s.Unit)) + "]  Phase [Deg]";
  if (!doc.name_notes.Notes.empty()) {
    std::string notes = doc.name_notes.Notes;
    std::replace(notes.begin(), notes.end(), '\r', ' ');
    c += "\n" + notes;
  }
  return c;
}

}  // namespace vorn
