#pragma once
// Everything the response views draw from an impulse response and its spectrum: the
// magnitude on the 2048-point log-frequency grid, fractional-octave smoothing, phase,
// minimum phase, group delay, the time views (impulse, step, Schroeder, ETC), automatic
// scales and axis labels. Units are the curve unit codes (kUnitDbv ... kUnitOhm).

#include <span>
#include <string>
#include <vector>

#include "core/sample_rates.h"
#include "graph/model/curve_record.h"
#include "graph/model/scaling.h"
#include "hardware/mic_tables.h"
#include "impulse/impulse_response.h"
#include "impulse/phase_mode.h"

namespace vorn {

// What the curves are drawn for.
struct ResponseViewContext {
  float f1 = kDefaultStartFreq, f2 = kDefaultStopFreq;  // log grid
  float fs = 48000.0f;
  int N = 16384;
  std::uint8_t unit = kUnitDbv;
  float dbrel_ref = 0.0f;
  std::uint8_t smoothing = 0;
  bool processed_relative = false;
  // Microphone correction records to subtract (empty: none). The caller passes them only
  // for unit dBSPL with the channel's correction switched on.
  std::span<const MicRecord> mic;
};

// A curve with the extremes recorded while it was built.
struct ResponseCurve {
  TCurveRecord curve;
  float max = 0.0f, min = 0.0f;
};

// The log grid: ratio between neighbouring points, frequency of a fractional index.
double GridRatio(float f1, float f2);
double GridFrequency(float f1, float f2, double index);
// First bin from which every grid band holds at least one transform bin.
int LogGridCrossoverBin(double ratio);

ResponseCurve MagnitudeCurve(std::span<const float> re, std::span<const float> im,
                             const ResponseViewContext& c);
ResponseCurve PhaseCurve(std::span<const float> re, std::span<const float> im,
                         const ResponseViewContext& c, bool wrapped);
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
ResponseCurve GroupDelayCurve(const TCurveRecord& phase);
// Half-width of the group-delay difference at grid point i.
int GroupDelayHalfWidth(int i);

// Phase curve by phase mode (PhaseMode) from the measured spectrum; the spectrum itself is
// left as it was. For the group-delay display pass wrapped = false.
ResponseCurve PhaseByMode(std::span<const float> re, std::span<const float> im,
                          const ResponseViewContext& c, std::uint8_t phase_mode, bool wrapped);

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
// The views' own rule for the Schroeder and ETC scales on a Y-scale action of the time
// graph (`ScaleAction`): move curve up lowers the top by a fifth of the span rounded to a
// whole dB, move curve down raises it as much but only while the top is below 0 dB,
// expand and compress step the span along the span table; the bottom is top minus span.
VerticalRange DecayScaleAction(VerticalRange scale, int action);

// Axis labels.
std::string FrequencyYLabel(std::uint8_t unit, bool processed_relative);
std::string TimeYLabel(std::uint8_t unit);

// What the frequency views are drawn with: the curves' context, the phase display and the
// scales the user left, taken when the scale is not automatic.
struct ResponseViewSettings {
  ResponseViewContext context;
  std::uint8_t phase_mode = kPhaseNormal;
  bool wrapped = true;
  VerticalRange magnitude{10.0f, -40.0f};
  VerticalRange phase{180.0f, -180.0f};
  VerticalRange group_delay{10.0f, -10.0f};
};

enum ResponseDisplay : int { kDisplayMagnitude = 0, kDisplayPhase = 1, kDisplayGroupDelay = 2 };
// What the frequency graph shows for the display selector: the curve (magnitude smoothed,
// phase by phase mode, group delay from the unwrapped phase), its scale (the automatic one
// when `autoscale`, else the limits in the settings; always 180 / -180 for wrapped phase)
// and that scale's label. The magnitude goes on the left scale (`Axis` 0), phase and group
// delay on the right one (`Axis` 1). The context's microphone correction applies to
// magnitude and phase in dBSPL, never to group delay.
struct ResponseFrequencyView {
  ResponseCurve curve;
  VerticalRange scale;
  std::string y_label;
  bool OnRightScale() const { return curve.curve.Axis != 0; }
};
ResponseFrequencyView FrequencyView(const ImpulseResponse& a, const ResponseViewSettings& s,
                                    int display, bool autoscale);

enum ResponseTimeView : int { kViewImpulse = 0, kViewStep = 1, kViewSchroeder = 2, kViewEtc = 3 };
// Fills a.time_view for the view (the impulse view copies impulse_re) and returns the
// scale the time graph takes for it.
VerticalRange ComputeTimeView(ImpulseResponse& a, int view);

}  // namespace vorn
