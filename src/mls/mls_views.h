#pragma once
// Everything the MLS window draws, computed from the spectrum and impulse arrays: the
// magnitude on the 2048-point log-frequency grid, fractional-octave smoothing, phase,
// minimum phase, group delay, the time views, automatic scales and axis labels.

#include <span>
#include <string>
#include <vector>

#include "core/sample_rates.h"
#include "graph/model/curve_record.h"
#include "graph/model/scaling.h"
#include "hardware/mic_tables.h"
#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

// What the curves are drawn for.
struct MlsViewContext {
  float f1 = kDefaultStartFreq, f2 = kDefaultStopFreq;  // log grid
  float fs = 48000.0f;
  int N = 16384;
  std::uint8_t unit = kMlsDbv;
  float dbrel_ref = 0.0f;
  std::uint8_t smoothing = 0;
  bool processed_relative = false;
  // Microphone correction records to subtract (empty: none). The caller passes them only
  // for unit dBSPL with the channel's correction switched on.
  std::span<const MicRecord> mic;
};
MlsViewContext ViewContextFor(const TMlsSettings& s, bool processed_relative = false);
// The same with the microphone correction in force for the settings' channel (applied by
// the curves in dBSPL only): what the window shows, saves and exports.
MlsViewContext MeasurementViewContext(const TMlsSettings& s, bool processed_relative = false);

// A curve with the extremes recorded while it was built.
struct MlsCurve {
  TCurveRecord curve;
  float max = 0.0f, min = 0.0f;
};

// The log grid: ratio between neighbouring points, frequency of a fractional index.
double GridRatio(float f1, float f2);
double GridFrequency(float f1, float f2, double index);
// First bin from which every grid band holds at least one transform bin.
int LogGridCrossoverBin(double ratio);

MlsCurve MagnitudeCurve(std::span<const float> re, std::span<const float> im,
                        const MlsViewContext& c);
// The magnitude a measurement file keeps, whichever program writes it: unsmoothed, with
// the microphone correction in force (MeasurementViewContext).
TCurveRecord StoredMagnitudeCurve(const TMlsArrays& a, const TMlsSettings& s,
                                  bool processed_relative = false);
MlsCurve PhaseCurve(std::span<const float> re, std::span<const float> im, const MlsViewContext& c,
                    bool wrapped);
// Subtracts a microphone correction column (value2, the phase, when `phase_column`, else
// value1), interpolated linearly over log frequency, from a curve on the log grid
// FirstX ... LastX. Only the records before the first zero frequency count.
void SubtractMicCorrection(TCurveRecord& r, std::span<const MicRecord> mic, bool phase_column);
// Mean over +-h points (h from the smoothing index and the span); index 0 does nothing.
void OctaveSmooth(TCurveRecord& curve, std::uint8_t smoothing);
int SmoothingHalfWidth(std::uint8_t smoothing, float f1, float f2);
// Replaces the spectrum (N bins) by its minimum-phase counterpart (cepstral method).
void MinimumPhaseSpectrum(std::span<float> re, std::span<float> im);
// Group delay in ms from an unwrapped phase curve in degrees.
MlsCurve GroupDelayCurve(const TCurveRecord& phase);
// Half-width of the group-delay difference at grid point i.
int GroupDelayHalfWidth(int i);

// Phase curve by phase mode ("Normal", "Minimum", "Excess") from the measured spectrum;
// the spectrum itself is left as it was. For the group-delay display pass wrapped = false.
MlsCurve PhaseByMode(std::span<const float> re, std::span<const float> im, const MlsViewContext& c,
                     std::uint8_t phase_mode, bool wrapped);

// Time views over the impulse; return the largest |value| (step) or nothing useful.
float StepResponse(std::span<const float> h, std::span<float> out);
void SchroederDecay(std::span<const float> h, std::span<float> out);
void EnergyTimeCurve(std::span<const float> re, std::span<const float> im, std::span<float> out);

// Automatic scale limits.
VerticalRange MagnitudeAutoScale(float max, float top, float bottom, bool ohm);
VerticalRange PhaseAutoScale(float max, float min, bool wrapped);
VerticalRange GroupDelayAutoScale(float max, float min);
VerticalRange TimeAutoScale(float peak);  // impulse and step
inline VerticalRange DecayScale() {
  return {0.0f, -50.0f};
}
// The window's own rule for the Schroeder and ETC scales on a Y-scale action of the time
// graph (`ScaleAction`): move curve up lowers the top by a fifth of the span rounded to a
// whole dB, move curve down raises it as much but only while the top is below 0 dB,
// expand and compress step the span along the span table; the bottom is top minus span.
VerticalRange DecayScaleAction(VerticalRange scale, int action);

// Axis labels.
std::string FrequencyYLabel(std::uint8_t unit, bool processed_relative);
std::string TimeYLabel(std::uint8_t unit);

enum MlsDisplay : int { kDisplayMagnitude = 0, kDisplayPhase = 1, kDisplayGroupDelay = 2 };
// What the frequency graph shows for the display selector: the curve (magnitude smoothed,
// phase by phase mode, group delay from the unwrapped phase), its scale (the automatic one
// when `autoscale`, else the limits in the settings passed; always 180 / -180 for wrapped
// phase) and that scale's label. The magnitude goes on the left scale (`Axis` 0), phase
// and group delay on the right one (`Axis` 1). `mic`: the channel's correction records
// when its correction is on; they apply to magnitude and phase in dBSPL, never to group
// delay.
struct MlsFrequencyView {
  MlsCurve curve;
  VerticalRange scale;
  std::string y_label;
  bool OnRightScale() const { return curve.curve.Axis != 0; }
};
MlsFrequencyView RefreshFrequencyView(const TMlsArrays& a, const TMlsSettings& s, int display,
                                      bool autoscale, bool processed_relative = false,
                                      std::span<const MicRecord> mic = {});

enum MlsTimeView : int { kViewImpulse = 0, kViewStep = 1, kViewSchroeder = 2, kViewEtc = 3 };
// Fills a.time_view for the view (the impulse view copies impulse_re) and returns the
// scale the time graph takes for it.
VerticalRange ComputeTimeView(TMlsArrays& a, int view);

}  // namespace vorn
