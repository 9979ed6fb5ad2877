/*
 * Turns a loaded MLS measurement into what the interchange writers take: response points on a log
 * grid, impulse samples, and a header comment. The response builds a view context from the
 * settings, takes the magnitude (optionally octave-smoothed) and an unwrapped phase of the stored
 * spectrum, and hands both curves to GridCurvePoints. The gated impulse runs GateAndWindow on a
 * copy of the arrays.
 */
#include "interchange/mls_interchange.h"

#include <algorithm>

#include "interchange/grid_points.h"
#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"

namespace vorn {

std::vector<FrdPoint> MlsResponsePoints(const MlsDocument& doc, int per_octave, bool as_displayed) {
  const TMlsSettings& s = doc.settings;
  const TMlsArrays& a = doc.arrays;
  MlsViewContext c = ViewContextFor(s);
  MlsCurve mag = MagnitudeCurve(a.spectrum_re, a.spectrum_im, c);
  // Only the magnitude is smoothed; the phase curve stays unsmoothed.
  if (as_displayed) OctaveSmooth(mag.curve, s.Smoothing);
  // Unwrapped, so that interpolating between grid points never crosses a wrap.
  const MlsCurve ph = PhaseByMode(a.spectrum_re, a.spectrum_im, c, s.PhaseMode, false);
  return GridCurvePoints(mag.curve, ph.curve, per_octave);
}

std::vector<float> MlsImpulseSamples(const MlsDocument& doc, bool gated) {
  const TMlsArrays& a = doc.arrays;
  if (!gated) return a.impulse_re;
  TMlsArrays work = a;
  GateAndWindow(work, doc.settings);
  // Clamping keeps 0 ≤ start ≤ stop ≤ N−1, so at least one value is kept; e.g. WindowStart 100 and
  // WindowStop 611 keep the first 512 values of the worked spectrum_re.
  const int stop = std::clamp(doc.settings.WindowStop, 0, a.N - 1);
  const int start = std::clamp(doc.settings.WindowStart, 0, stop);
  work.spectrum_re.resize(static_cast<std::size_t>(stop - start + 1));
  return work.spectrum_re;
}

std::string MlsExportComment(const MlsDocument& doc, bool impedance) {
  const TMlsSettings& s = doc.settings;
  // VRMS is labelled dBV; every other unit uses its own name.
  return FrequencyFileComment("VORN MLS", doc.name_notes.Name, impedance,
                              s.Unit == kMlsVrms ? "dBV" : UnitName(s.Unit), doc.name_notes.Notes);
}

}  // namespace vorn
