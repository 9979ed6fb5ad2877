/*
 * Builds what the shared response views draw with from an MLS settings record. That is a context
 * of frequency span, rate, size, unit, relative reference and smoothing, plus the phase display
 * and stored vertical scales. The record is copied before its frequency span is repaired, so the
 * caller's settings never change.
 */
#include "mls/mls_views.h"

#include "hardware/microphone.h"

namespace vorn {

MlsViewContext ViewContextFor(const TMlsSettings& settings, bool processed_relative) {
  TMlsSettings s = settings;
  RepairFrequencySpan(s);  // a grid needs 0 < f1 < f2
  MlsViewContext c;
  c.f1 = s.StartFreq;
  c.f2 = s.StopFreq;
  c.fs = s.Rate;
  c.N = s.Size;
  c.unit = s.Unit;
  c.dbrel_ref = s.RelRef;
  c.smoothing = s.Smoothing;
  c.processed_relative = processed_relative;
  return c;
}

// The microphone correction comes from the settings' channel here, while ResponseViewsOf takes it
// from its caller.
MlsViewContext MeasurementViewContext(const TMlsSettings& s, bool processed_relative) {
  MlsViewContext c = ViewContextFor(s, processed_relative);
  c.mic = MicCorrectionFor(s.Channel);
  return c;
}

ResponseViewSettings ResponseViewsOf(const TMlsSettings& s, bool processed_relative,
                                     std::span<const MicRecord> mic) {
  ResponseViewSettings v;
  v.context = ViewContextFor(s, processed_relative);
  // Only the caller's records are used; an empty span passes none.
  v.context.mic = mic;
  v.phase_mode = s.PhaseMode;
  v.wrapped = s.Wrapped != 0;
  v.magnitude = {s.MagTop, s.MagBottom};
  v.phase = {s.PhaseTop, s.PhaseBottom};
  v.group_delay = {s.GdTop, s.GdBottom};
  return v;
}

// Any display other than magnitude or phase writes the group-delay scale.
void KeepDisplayScale(TMlsSettings& s, int display, VerticalRange r) {
  if (display == kDisplayMagnitude) {
    s.MagTop = r.top;
    s.MagBottom = r.bottom;
  } else if (display == kDisplayPhase) {
    s.PhaseTop = r.top;
    s.PhaseBottom = r.bottom;
  } else {
    s.GdTop = r.top;
    s.GdBottom = r.bottom;
  }
}

TCurveRecord StoredMagnitudeCurve(const TMlsArrays& a, const TMlsSettings& s,
                                  bool processed_relative) {
  // Reads the spectrum arrays, so the curve is that of the gated, windowed spectrum; only the
  // curve part of the result is kept.
  return MagnitudeCurve(a.spectrum_re, a.spectrum_im, MeasurementViewContext(s, processed_relative))
      .curve;
}

MlsFrequencyView RefreshFrequencyView(const TMlsArrays& a, const TMlsSettings& s, int display,
                                      bool autoscale, bool processed_relative,
                                      std::span<const MicRecord> mic) {
  return FrequencyView(a, ResponseViewsOf(s, processed_relative, mic), display, autoscale);
}

}  // namespace vorn
