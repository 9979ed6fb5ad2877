#pragma once
// The response views of an MLS measurement: the shared impulse-response views
// (impulse/response_views.h) drawn with the MLS settings record.

#include <span>

#include "hardware/mic_tables.h"
#include "impulse/response_views.h"
#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

// The MLS names of the shared view types.
using MlsViewContext = ResponseViewContext;
using MlsCurve = ResponseCurve;
using MlsFrequencyView = ResponseFrequencyView;

MlsViewContext ViewContextFor(const TMlsSettings& s, bool processed_relative = false);
// The same with the microphone correction in force for the settings' channel (applied by
// the curves in dBSPL only): what the window shows, saves and exports.
MlsViewContext MeasurementViewContext(const TMlsSettings& s, bool processed_relative = false);
// What the frequency views are drawn with for a settings record: its context, phase
// display and stored scales, with the microphone records `mic`.
ResponseViewSettings ResponseViewsOf(const TMlsSettings& s, bool processed_relative = false,
                                     std::span<const MicRecord> mic = {});

// Keeps the scale the user left on a frequency display (ResponseDisplay) in the record.
void KeepDisplayScale(TMlsSettings& s, int display, VerticalRange scale);

// The magnitude a measurement file keeps, whichever program writes it: unsmoothed, with
// the microphone correction in force (MeasurementViewContext).
TCurveRecord StoredMagnitudeCurve(const TMlsArrays& a, const TMlsSettings& s,
                                  bool processed_relative = false);

// The frequency view (FrequencyView) of the arrays for a settings record. `mic`: the
// channel's correction records when its correction is on.
MlsFrequencyView RefreshFrequencyView(const TMlsArrays& a, const TMlsSettings& s, int display,
                                      bool autoscale, bool processed_relative = false,
                                      std::span<const MicRecord> mic = {});

}  // namespace vorn
