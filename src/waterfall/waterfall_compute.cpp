/*
 * Turns one impulse response into a family of slice spectra for the waterfall display.
 * WaterfallSourceOf copies the MLS window's impulse, markers, rate, grid, smoothing and unit into
 * a source. ComputeWaterfall checks that source, sets the edited record's range, rate and step,
 * and then builds every slice in turn: WaterfallSlice fills one shared re/im pair with the shifted
 * segment and transforms it, SliceCurve turns it into a log-grid curve, and optional octave
 * smoothing follows. NormaliseCurves then shifts all curves and sets the Z top. It counts only
 * points that LowestValidFrequency and GridIndicesBetween mark as resolvable for each slice.
 */
#include "waterfall/waterfall_compute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/fft.h"
#include "core/flush_denormals.h"
#include "core/measurement_date.h"
#include "mls/mls_views.h"

namespace vorn {
namespace {

// Clearing the lowest set bit with n & (n - 1) leaves zero only for a single set bit; for example
// 1024 passes, while 1000 and 8 fail.
bool PowerOfTwo(std::size_t n) {
  return n >= 16 && (n & (n - 1)) == 0;
}

// The markers limited to the impulse as the MLS gate limits them.
struct Markers {
  int start, stop;
};
// Stop is clamped first so that start can be clamped to 0..stop, which keeps start <= stop; for
// example n = 1024, start -5 and stop 2000 give {0, 1023}. The shown callers that build slices
// check the impulse length before calling this.
Markers MarkersIn(const WaterfallSource& src) {
  const int n = static_cast<int>(src.impulse.size());
  const int stop = std::clamp(src.stop, 0, n - 1);
  return {std::clamp(src.start, 0, stop), stop};
}

// The smoothing the MLS views apply for a smoothing index: 1/12, 1/6 and 1/2 octave for
// 1, 2 and 4, 1/3 octave for any other non-zero index.
std::uint8_t SmoothingFor(std::uint8_t index) {
  // The result is the value passed to OctaveSmooth; for example indexes 3 and 5 both give 3.
  if (index == 0) return 0;
  return (index == 1 || index == 2 || index == 4) ? index : 3;
}

}  // namespace

// The frequency span is repaired on a copy, so the caller's settings stay as they were. The span
// does not own the impulse, so the arrays must outlive the returned source.
WaterfallSource WaterfallSourceOf(const TMlsSettings& settings, const TMlsArrays& a) {
  TMlsSettings s = settings;
  RepairFrequencySpan(s);
  WaterfallSource src;
  src.impulse = a.impulse_re;
  src.start = s.WindowStart;
  src.stop = s.WindowStop;
  src.rate = s.Rate;
  src.grid_start = s.StartFreq;
  src.grid_stop = s.StopFreq;
  src.shown_start = s.FreqXStart;
  src.shown_stop = s.FreqXStop;
  src.smoothing = s.Smoothing;
  src.unit = s.Unit;
  return src;
}

// Example: rise 1.0 gives 51.2 x 1 / 53 x 90 = 86.94, which rounds to 87 samples. NaN and negative
// rises fail r > 0 and give 0, and the 1e9 cap keeps the cast within int.
int RiseLength(float rise) {
  const double r = std::nearbyint(51.2 * static_cast<double>(rise) / 53.0 * 90.0);
  if (!(r > 0.0)) return 0;
  return static_cast<int>(std::min(r, 1.0e9));
}

// Example: start 100, stop 1060, fs 48000 and m 20 give 960 x 1000 / 960000 = 1.0 ms. A
// non-positive or NaN rate, or m <= 0, gives 0.
double AutoShift(int start, int stop, double fs, int m) {
  if (m <= 0 || !(fs > 0.0)) return 0.0;
  return (stop - start) * 1000.0 / (fs * m);
}

// With automatic 1.0 ms, a request of 0.5 gives 0.5, while 2.0 or 0 gives 1.0. With the automatic
// step, slice 0 starts exactly at the stop marker, because M x d = stop - start.
double ChosenShift(double automatic, double requested) {
  return requested > 0.0 && requested < automatic ? requested : automatic;
}

// Example: 48000 Hz and 1 ms give 48 samples.
double SamplesPerStep(double fs, double step_ms) {
  return fs * step_ms / 1000.0;
}

// Slice M gets offset 0 and slice 0 the largest offset; for example M 20, d 48 and n 5 give 720.
// NaN gives 0, and the clamp keeps the offset non-negative and within int.
int SliceOffset(int n, int m, double d) {
  const double o = std::nearbyint((m - n) * d);
  if (std::isnan(o)) return 0;
  return static_cast<int>(std::clamp(o, 0.0, 2.0e9));
}

// The size check runs before either buffer is touched. The buffers are zeroed so that samples left
// over from the previous slice become padding.
void WaterfallSlice(int n, const TWtfSettings& w, const WaterfallSource& src, std::span<float> re,
                    std::span<float> im) {
  const std::span<const float> h = src.impulse;
  const int size = static_cast<int>(h.size());
  if (!PowerOfTwo(h.size()) || re.size() != h.size() || im.size() != h.size())
    throw std::invalid_argument("WaterfallSlice: arrays not sized for the impulse");
  const Markers mk = MarkersIn(src);
  const int o = SliceOffset(n, w.Spectra, SamplesPerStep(w.Rate, w.ZStep));
  std::fill(re.begin(), re.end(), 0.0f);
  std::fill(im.begin(), im.end(), 0.0f);
  // ETF copies from start + o to the end of the impulse into re[0...]; when start + o is at or
  // past the end, nothing is copied and the spectrum is all zero.
  if (w.Mode == kWtfEtf) {
    const long long first = static_cast<long long>(mk.start) + o;
    for (long long k = first; k < size; ++k) re[k - first] = h[k];
  } else {
    // CSD backs the copy start up by R samples so that the ramp ends at the nominal start. When
    // fewer than R samples precede it, the copy begins at 0 and phase skips the ramp's early part.
    // Example: s 40 and R 87 give b 0, phase 47 and ramp 40, so re[40] weighs (1 - cos(pi x 87 /
    // 87)) / 2 = 1.
    const int r = RiseLength(w.Rise);
    const long long s = static_cast<long long>(mk.start) + o;
    long long b, phase, ramp;
    if (s >= r) {
      b = s - r, phase = 0, ramp = r;
    } else {
      b = 0, phase = r - s, ramp = s;
    }
    // The copy stops before the stop marker; when s lies at or past stop, nothing is copied, last
    // becomes negative and no weighting happens.
    for (long long k = b; k < mk.stop; ++k) re[k - b] = h[k];
    // The ramp reaches 1 at the nominal start: sample j weighs (1 - cos(pi (phase + j) / R)) / 2.
    if (r > 0) {
      // Weighting is limited to copied samples: mk.stop - b - 1 is the last index the copy loop
      // wrote.
      const long long last = std::min<long long>(ramp, mk.stop - b - 1);
      for (long long j = 0; j <= last; ++j)
        re[j] *= static_cast<float>(
            0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(phase + j) / r)));
    }
  }
  // The transform runs in place on re/im with the twiddle table for this size.
  const Twiddles& t = TwiddlesFor(size);
  FFT(size, re.data(), im.data(), t.Sin.data(), t.Cos.data());
}

TCurveRecord SliceCurve(std::span<const float> re, std::span<const float> im,
                        const WaterfallSource& src) {
  // kMlsDbv and smoothing 0 make MagnitudeCurve return the plain level. The record's axis fields
  // are then overwritten, and UnitCode carries the source's unit while the values stay that plain
  // level.
  MlsViewContext c;
  c.f1 = src.grid_start;
  c.f2 = src.grid_stop;
  c.fs = src.rate;
  c.N = static_cast<int>(std::min(re.size(), im.size()));
  c.unit = kMlsDbv;  // the plain power level: no offsets, no impedance, no correction
  c.smoothing = 0;
  TCurveRecord r = MagnitudeCurve(re, im, c).curve;
  r.Axis = 0;
  r.UnitCode = src.unit;
  r.XKind = kXLog;
  r.FirstX = src.grid_start;
  r.LastX = src.grid_stop;
  return r;
}

// Example for CSD: start 100, stop 1060, R 87 and o 720 give L = 327, and 48000 / 327 = 146.8 Hz.
// It reads w.Rate, which ComputeWaterfall sets to the source's rate. When L <= 0 the result is
// infinity, so no point counts as valid.
double LowestValidFrequency(int n, const TWtfSettings& w, const WaterfallSource& src) {
  if (w.Mode != kWtfCsd) return w.StartFreq;
  const Markers mk = MarkersIn(src);
  const int o = SliceOffset(n, w.Spectra, SamplesPerStep(w.Rate, w.ZStep));
  const double l = static_cast<double>(mk.stop) - mk.start + RiseLength(w.Rise) - o;
  if (!(l > 0.0)) return std::numeric_limits<double>::infinity();
  return w.Rate / l;
}

// The range comes back empty ({0, -1}) for an empty curve, a non-positive FirstX, or upper <=
// lower. index() assumes kCurvePoints equal log steps from FirstX to LastX. The loops then settle
// first to the smallest i with F_i > lower and last to the largest i with F_i < upper. An infinite
// upper starts from the final point, and lower <= 0 starts from index 0.
GridIndexRange GridIndicesBetween(const TCurveRecord& c, double lower, double upper) {
  GridIndexRange r;
  if (c.IsEmpty() || !(c.FirstX > 0.0f) || !(upper > lower)) return r;
  const double span = std::log(static_cast<double>(c.LastX) / c.FirstX);
  const auto index = [&](double f) { return kCurvePoints * std::log(f / c.FirstX) / span; };
  const auto at = [&](int i) { return GridFrequency(c.FirstX, c.LastX, i); };
  // A first guess from the logarithm, settled by the frequencies themselves.
  r.first =
      lower > 0.0 ? static_cast<int>(std::clamp(std::floor(index(lower)) + 1.0, 0.0, 2048.0)) : 0;
  while (r.first > 0 && at(r.first - 1) > lower) --r.first;
  while (r.first < kCurvePoints && !(at(r.first) > lower)) ++r.first;
  r.last = std::isfinite(upper)
               ? static_cast<int>(std::clamp(std::ceil(index(upper)) - 1.0, -1.0, 2047.0))
               : kCurvePoints - 1;
  while (r.last < kCurvePoints - 1 && at(r.last + 1) < upper) ++r.last;
  while (r.last >= 0 && !(at(r.last) < upper)) --r.last;
  return r;
}

// Examples: 17.3 gives 20, 25 gives 30, 30 gives 40, and 3.0 or NaN gives 0.
float TopPlaneFor(float v) {
  if (!(v > 3.0f)) return 0.0f;
  return 10.0f * (std::trunc(v / 10.0f) + 1.0f);
}

// m is the index of the last curve, M.
void NormaliseCurves(std::vector<TCurveRecord>& curves, TWtfSettings& w,
                     const WaterfallSource& src) {
  const int m = static_cast<int>(curves.size()) - 1;
  if (m < 0) return;
  // Curve M is copied first because the loop also subtracts it from itself; without the copy, the
  // curves after it would have zeros subtracted.
  if (w.Reference) {
    const TCurveRecord first = curves[m];
    for (TCurveRecord& c : curves)
      for (int i = 0; i < kCurvePoints; ++i) c.Points[i] -= first.Points[i];
  }
  float v = -std::numeric_limits<float>::infinity();
  for (int n = 0; n <= m; ++n) {
    const TCurveRecord& c = curves[n];
    // A point counts only if it lies above both the display start and the slice's own F_n, and
    // below the stop frequency.
    const double lower = std::max<double>(w.StartFreq, LowestValidFrequency(n, w, src));
    const GridIndexRange valid = GridIndicesBetween(c, lower, w.StopFreq);
    for (int i = valid.first; i <= valid.last; ++i) v = std::max(v, c.Points[i]);
  }
  // With no valid point, v stays -infinity, nothing is subtracted and the top becomes 0.
  const bool any = std::isfinite(v);
  if (w.Reference) {
    w.ZTop = any ? TopPlaneFor(v) : 0.0f;
    return;
  }
  // Taking off the largest valid value makes it read 0 dB; points outside the valid range can end
  // above 0.
  if (any)
    for (TCurveRecord& c : curves)
      for (float& p : c.Points) p -= v;
  w.ZTop = 0.0f;
}

// All three checks run before `edited` is changed, so a throw leaves it untouched.
WaterfallResult ComputeWaterfall(TWtfSettings& edited, double requested_shift,
                                 const WaterfallSource& src) {
  if (!PowerOfTwo(src.impulse.size()))
    throw std::invalid_argument("the MLS window holds no impulse to compute a waterfall from");
  if (edited.Spectra < 1 || edited.Spectra > kWtfMaxSpectra)
    throw std::invalid_argument("the number of spectra must be 1 ... 60");
  if (edited.Mode != kWtfCsd && edited.Mode != kWtfEtf)
    throw std::invalid_argument("a waterfall of the MLS data is computed in mode CSD or ETF");
  edited.StartFreq = src.shown_start;
  edited.StopFreq = src.shown_stop;
  edited.Rate = src.rate;
  const Markers mk = MarkersIn(src);
  // The step is spread over the clamped markers' span unless a smaller positive shift is
  // requested.
  edited.ZStep = static_cast<float>(
      ChosenShift(AutoShift(mk.start, mk.stop, src.rate, edited.Spectra), requested_shift));

  WaterfallResult out;
  // out.working carries the mode, spectra count, rate, step and rise that WaterfallSlice reads for
  // every slice.
  out.working = edited;
  const int m = edited.Spectra;
  out.curves.resize(static_cast<std::size_t>(m) + 1);
  // One buffer pair is reused for all slices; the MLS arrays are only read.
  std::vector<float> re(src.impulse.size()), im(src.impulse.size());
  const std::uint8_t smoothing = SmoothingFor(src.smoothing);
  // The object is held over the slice loop and the normalisation.
  const FlushDenormals flush;
  for (int n = m; n >= 0; --n) {
    WaterfallSlice(n, out.working, src, re, im);
    out.curves[n] = SliceCurve(re, im, src);
    if (smoothing) OctaveSmooth(out.curves[n], smoothing);
  }
  NormaliseCurves(out.curves, out.working, src);
  // `edited` receives only the Z top. out.working is then reset to `edited` and stamped with the
  // date, so the date is set only on the result.
  edited.ZTop = out.working.ZTop;
  out.working = edited;
  out.working.Date = MeasurementDateNow();
  return out;
}

}  // namespace vorn
