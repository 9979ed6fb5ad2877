#pragma once
// The waterfall of one impulse response: spectra of the response taken from successive
// start times, as a cumulative spectral decay ("CSD": every slice begins later behind a
// raised-cosine ramp and ends at the stop marker) or an energy-time-frequency family
// ("ETF": every slice begins later, unweighted, and runs to the end of the impulse). The
// slices' magnitude curves lie on the MLS log grid and are normalised for the display.

#include <span>
#include <vector>

#include "graph/model/curve_record.h"
#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"
#include "waterfall/wtf_settings.h"

namespace vorn {

// What a waterfall is computed from: the impulse held by the MLS window and the window's
// markers, rate, log grid, displayed frequency range, smoothing index and Y unit.
struct WaterfallSource {
  std::span<const float> impulse;  // N samples, the impulse's real part
  int start = 0, stop = 0;         // MLS window markers (samples)
  std::uint16_t rate = 48000;
  float grid_start = kDefaultStartFreq, grid_stop = kDefaultStopFreq;    // the log grid
  float shown_start = kDefaultStartFreq, shown_stop = kDefaultStopFreq;  // the graph's range
  std::uint8_t smoothing = 0;                                            // MLS smoothing index
  std::uint8_t unit = kMlsDbv;
};
// The source as the MLS window holds it: the running settings' markers, rate, grid,
// displayed range, smoothing and unit over the arrays' impulse.
WaterfallSource WaterfallSourceOf(const TMlsSettings& s, const TMlsArrays& a);

// R: the ramp length in samples for a rise setting, nearest integer (ties to even) to
// 51.2 x rise / 53 x 90; never below 0.
int RiseLength(float rise);
// The shift that spreads M spectra over the markers' span: (stop - start) x 1000 / (fs x M)
// ms.
double AutoShift(int start, int stop, double fs, int m);
// The shift a computation uses: the automatic one, or the requested one when that is
// positive and smaller.
double ChosenShift(double automatic, double requested);
// d: samples per step, fs x step / 1000.
double SamplesPerStep(double fs, double step_ms);
// o_n: the start offset of slice n (0..M), nearest integer to (M - n) x d.
int SliceOffset(int n, int m, double d);

// The spectrum of slice n of the working record's mode into re/im (N each, N = the
// impulse's length, a power of two): the shifted segment, weighted by the ramp in "CSD",
// zeros after it, transformed forward.
void WaterfallSlice(int n, const TWtfSettings& working, const WaterfallSource& src,
                    std::span<float> re, std::span<float> im);
// The slice's magnitude, 10 log10(power + 1e-18) on the source's log grid (no unit offsets,
// no impedance, no microphone correction); UnitCode is the source's Y unit.
TCurveRecord SliceCurve(std::span<const float> re, std::span<const float> im,
                        const WaterfallSource& src);

// F_n: below this frequency curve n holds no valid point. "CSD": fs / L_n with
// L_n = stop - start + R - o_n (no valid point at all when L_n <= 0); "ETF" and "File":
// f_lo.
double LowestValidFrequency(int n, const TWtfSettings& working, const WaterfallSource& src);

// The grid indices i of `curve` whose frequency F_i (GridFrequency of its FirstX, LastX)
// lies strictly between `lower` and `upper`; first > last when none does.
struct GridIndexRange {
  int first = 0, last = -1;
};
GridIndexRange GridIndicesBetween(const TCurveRecord& curve, double lower, double upper);

// Normalises curves 0..M for display and sets working.ZTop. With "Reference" every curve
// becomes relative to curve M (which reads 0 dB everywhere) and the top plane is the next
// 10 dB above the largest valid value when that exceeds 3 dB (else 0); without it the
// largest valid value of all curves is taken off every point and the top is 0 dB. A point
// is valid when f_lo < F < f_hi and F > F_n. Without any valid point nothing is
// subtracted.
void NormaliseCurves(std::vector<TCurveRecord>& curves, TWtfSettings& working,
                     const WaterfallSource& src);
// The top plane for a largest value V: 10 x (integer part of V / 10 + 1) when V > 3, else 0.
float TopPlaneFor(float v);

// A computed waterfall: the working record and curves 0..M.
struct WaterfallResult {
  TWtfSettings working;
  std::vector<TCurveRecord> curves;
};

// The whole computation in mode "CSD" or "ETF" for the edited record: its frequency range
// and rate become the source's, its step the chosen shift (`requested_shift` ms, 0 for the
// automatic one) and, after normalisation, its Z top; the working record is the edited one
// with the date stamped. Slices M down to 0 are transformed in a buffer of the engine's
// own, so the MLS arrays stay as they are. Throws std::invalid_argument for a source that
// cannot give slices (an impulse that is not a power of two of at least 16 samples, markers
// outside it, M outside 1..60, a mode other than "CSD"/"ETF").
WaterfallResult ComputeWaterfall(TWtfSettings& edited, double requested_shift,
                                 const WaterfallSource& src);

}  // namespace vorn
