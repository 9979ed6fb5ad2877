/*
 * Turns a measured spectrum and impulse into the curves, scales and labels the response views
 * draw. Frequency curves go through FillGrid, which splines the sparse low bins onto the start of
 * the log grid and averages the bins of each grid band above the crossover. MagnitudeCurve and
 * PhaseCurve only supply each bin's value and the rule that turns a band's sum into a point.
 * PhaseByMode and GroupDelayCurve build on PhaseCurve, and MinimumPhaseSpectrum always works on a
 * copy of the spectrum. The time views write into a caller-sized buffer, and FrequencyView and
 * ComputeTimeView pair each curve with its automatic or stored scale.
 */
#include "impulse/response_views.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/complex.h"
#include "core/fft.h"
#include "graph/model/scale_actions.h"
#include "graph/model/scaling.h"

namespace vorn {
namespace {

constexpr int kGrid = kCurvePoints;

// Squared magnitude of bin k; the caller keeps k below the shorter array's size.
float Power(std::span<const float> re, std::span<const float> im, std::size_t k) {
  return re[k] * re[k] + im[k] * im[k];
}

// Grid abscissae 0..u-1 for the spline part below the crossover.
std::vector<float> GridAbscissae(const ResponseViewContext& c, int u) {
  std::vector<float> xt(static_cast<std::size_t>(u));
  for (int m = 0; m < u; ++m) xt[m] = static_cast<float>(GridFrequency(c.f1, c.f2, m));
  return xt;
}

// Nearest grid index (ties to even) of frequency f, limited to the grid.
int GridIndexOf(const ResponseViewContext& c, double f) {
  // Zero, negative and NaN frequencies all map to index 0.
  if (!(f > 0.0)) return 0;
  // Fractional grid position: log distance from f1 as a share of the span, times kGrid points.
  const double x = kGrid * std::log(f / c.f1) / std::log(static_cast<double>(c.f2) / c.f1);
  // The clamp allows kGrid itself, one past the last stored point.
  return static_cast<int>(std::clamp(std::nearbyint(x), 0.0, static_cast<double>(kGrid)));
}

void SetCurveFields(TCurveRecord& r, const ResponseViewContext& c, std::uint8_t axis,
                    std::uint8_t unit) {
  r.Axis = axis;
  r.UnitCode = unit;
  r.XKind = kXLog;
  r.FirstX = c.f1;
  r.LastX = c.f2;
}

// Both start at the opposite infinity, so any finite point replaces them.
void Extremes(ResponseCurve& m) {
  m.max = -std::numeric_limits<float>::infinity();
  m.min = std::numeric_limits<float>::infinity();
  for (float v : m.curve.Points) {
    m.max = std::max(m.max, v);
    m.min = std::min(m.min, v);
  }
}

void MicCorrect(TCurveRecord& r, const ResponseViewContext& c, bool phase_column) {
  SubtractMicCorrection(r, c.mic, phase_column);
}

// First grid point taken from bands (the points below come from the spline).
int LogGridStart(const ResponseViewContext& c) {
  const double df = static_cast<double>(c.fs) / c.N;
  // Bin q is capped at N/2 - 2 so the spline knots, bins 2..q+1, stay below the Nyquist bin.
  const int q = std::min(LogGridCrossoverBin(GridRatio(c.f1, c.f2)), c.N / 2 - 2);
  // Rounding places bin q within half a grid step of the returned point u, so the first band,
  // which starts at bin q, contains it.
  return GridIndexOf(c, q * df);
}

// Values on the grid: the bins 2..q+1 splined below the crossover, band means above it.
// `below` gives the value of bin k; `begin` sees the last splined point before the bands;
// `band` gives one bin's contribution to a band and `finish(sum, count, first_bin, l)`
// turns the band's sum into the value of point l.
template <typename Below, typename Begin, typename Band, typename Finish>
void FillGrid(TCurveRecord& r, const ResponseViewContext& c, Below below, Begin begin, Band band,
              Finish finish) {
  const double df = static_cast<double>(c.fs) / c.N;
  const double ratio = GridRatio(c.f1, c.f2);
  const int half = c.N / 2;
  const int q = std::min(LogGridCrossoverBin(ratio), half - 2);
  // q is at least 1: the crossover is never below 1, and N of at least kMinViewSize keeps half - 2
  // positive, so ys[q - 1] below exists.
  std::vector<float> xs(q), ys(q);
  for (int i = 0; i < q; ++i) {
    xs[i] = static_cast<float>((i + 2) * df);
    // below is called in ascending bin order, which PhaseCurve's unwrapping depends on.
    ys[i] = below(i + 2);
  }
  const int u = LogGridStart(c);
  if (u > 0) {
    std::vector<float> xt = GridAbscissae(c, u);
    Resample(q, xs.data(), ys.data(), kResampleSpline, u, xt.data(), r.Points.data());
  }
  // Band l takes the bins from half a grid step below point l to half a step above it, so
  // its mean belongs to the point's own frequency and meets the spline part without a step.
  double edge = GridFrequency(c.f1, c.f2, u - 0.5);
  // Bins 2..q+1 served as knots; the bands start again at bin q.
  int k = q;
  // With u = 0 there is no spline part, so the last knot's value seeds the first band instead.
  float last = u > 0 ? r.Points[u - 1] : ys[q - 1];
  begin(last);
  for (int l = u; l < kGrid; ++l) {
    // Upper edge of band l, half a grid step above point l.
    edge *= ratio;
    double sum = 0.0;
    int n = 0;
    const int first = k;
    // The loop can run past N/2 into the upper half of the spectrum when the grid reaches that
    // far.
    while (k < c.N && k * df < edge) {
      sum += band(k);
      ++n;
      ++k;
    }
    // A band without a bin (possible only above the transform's range) repeats the last.
    last = n > 0 ? finish(sum, n, first, l) : last;
    r.Points[l] = last;
  }
}

// Arrays too short for a grid give an empty curve.
constexpr int kMinViewSize = 16;

// The context with N taken from the arrays actually passed.
ResponseViewContext Sized(const ResponseViewContext& c, std::span<const float> re,
                          std::span<const float> im) {
  ResponseViewContext s = c;
  // N is taken from the shorter array so every index stays inside both, whatever the context says.
  s.N = static_cast<int>(std::min(re.size(), im.size()));
  return s;
}

}  // namespace

double GridRatio(float f1, float f2) {
  // Ratio between neighbouring grid points; kGrid steps of it lead from f1 to f2.
  return std::pow(static_cast<double>(f2) / f1, 1.0 / kGrid);
}

double GridFrequency(float f1, float f2, double index) {
  // Index 0 gives f1 and index kGrid gives f2; fractional indices give band edges such as u - 0.5.
  return f1 * std::pow(static_cast<double>(f2) / f1, index / kGrid);
}

int LogGridCrossoverBin(double ratio) {
  // Smallest q whose next bin lies no more than one grid ratio above it, so from there on every
  // grid band holds a bin. Example: ratio 1.003 gives q = 334, since 335/334 is about 1.00299 and
  // 334/333 about 1.00300. The 2^20 cap ends the loop for ratios at or below 1.
  int q = 1;
  while ((q + 1.0) / q > ratio && q < (1 << 20)) ++q;
  return q;
}

ResponseCurve MagnitudeCurve(std::span<const float> re, std::span<const float> im,
                             const ResponseViewContext& context) {
  ResponseCurve out;
  const ResponseViewContext c = Sized(context, re, im);
  SetCurveFields(out.curve, c, 0, c.unit);
  out.curve.Shown = 1;
  // Too-short input keeps the axis fields but leaves the points untouched, with max and min at 0.
  if (c.N < kMinViewSize) return out;
  const bool ohm = c.unit == kUnitOhm;
  // Ohm gives linear magnitude (square root of power); the other units give 10*log10 of power,
  // with LogFloor keeping zero power finite.
  auto value = [ohm](double p) {
    return ohm ? static_cast<float>(std::sqrt(p))
               : static_cast<float>(10.0 * std::log10(p + static_cast<double>(LogFloor)));
  };
  FillGrid(
      out.curve, c, [&](int k) { return value(Power(re, im, k)); }, [](float) {},
      [&](int k) { return static_cast<double>(Power(re, im, k)); },
      [&](double sum, int n, int, int) {
        // Bands average power first and convert afterwards, so a band is an energy mean, not a
        // mean of dB values.
        const double mean = sum / n;
        return ohm ? static_cast<float>(std::sqrt(mean + LogFloor)) : value(mean);
      });
  // Processed-relative curves get neither the unit offset nor the microphone correction.
  if (!c.processed_relative) {
    float add = 0.0f;
    if (c.unit == kUnitDbu) add = 2.214f;
    if (c.unit == kUnitDbspl) add = 94.0f;
    if (c.unit == kUnitDbrel) add = -c.dbrel_ref;
    if (add != 0.0f)
      for (float& v : out.curve.Points) v += add;
  }
  // The extremes are taken before the microphone correction is subtracted.
  Extremes(out);
  if (c.unit == kUnitDbspl && !c.processed_relative) MicCorrect(out.curve, c, false);
  return out;
}

ResponseCurve PhaseCurve(std::span<const float> re, std::span<const float> im,
                         const ResponseViewContext& context, bool wrapped) {
  ResponseCurve out;
  const ResponseViewContext c = Sized(context, re, im);
  SetCurveFields(out.curve, c, 1, kUnitDegrees);
  if (c.N < kMinViewSize) return out;
  const double df = static_cast<double>(c.fs) / c.N;
  // Bin 1 seeds the unwrapping; each later CPhaseNear call receives the previous result in p.
  float p = CPhase({re[1], im[1]});
  // Where a band holds only a bin or two, its bins' mean frequency can lie up to half a
  // bin from the point's own; a steep phase (a delay) would then step from point to point
  // and show as ripple in the group delay. The band mean is therefore carried to the
  // point's frequency along the phase slope from the previous band's last bin to this
  // band's last bin (exact for a linear phase, a small correction where bands are wide).
  double prev_phase = 0.0, prev_bin = 0.0;
  int last_bin = 0;
  FillGrid(
      out.curve, c,
      [&](int k) {
        p = CPhaseNear({re[k], im[k]}, p);
        return p;
      },
      [&](float last) {  // the bands unwrap on from the last splined point
        p = last;
        prev_phase = last;
        // Fractional bin position of the last splined point; it is the start of the first band's
        // slope.
        prev_bin = GridFrequency(c.f1, c.f2, LogGridStart(c) - 1) / df;
      },
      [&](int k) {
        p = CPhaseNear({re[k], im[k]}, p);
        last_bin = k;
        return static_cast<double>(p);
      },
      [&](double sum, int n, int first, int l) {
        const double mean = sum / n;
        // Centre is the mean bin index of the band, e.g. bins 1000 and 1001 give 1000.5.
        const double centre = first + (n - 1) / 2.0;
        const double span = last_bin - prev_bin;
        const double slope = span > 0.0 ? (p - prev_phase) / span : 0.0;
        prev_phase = p;
        prev_bin = last_bin;
        // Worked case: centre 1000.5, point at bin position 1000.8, slope 2 degrees per bin, so
        // the point gets mean + 0.6.
        return static_cast<float>(mean + slope * (GridFrequency(c.f1, c.f2, l) / df - centre));
      });
  // Phase is smoothed before wrapping, so the average runs over the continuous unwrapped values.
  OctaveSmooth(out.curve, c.smoothing);
  Extremes(out);
  if (wrapped) {
    for (float& v : out.curve.Points) v = WrapPhase(v);
    // Wrapped curves report the fixed range -180..180, not the measured extremes.
    out.max = 180.0f;
    out.min = -180.0f;
  }
  // The correction is subtracted after wrapping and after the extremes are taken.
  if (c.unit == kUnitDbspl && !c.processed_relative) MicCorrect(out.curve, c, true);
  return out;
}

void SubtractMicCorrection(TCurveRecord& r, std::span<const MicRecord> mic, bool phase_column) {
  if (mic.empty()) return;
  std::vector<float> xs, ys;
  for (const MicRecord& rec : mic) {
    // A non-positive frequency ends the table; the records after it are ignored.
    if (rec.frequency <= 0.0f) break;
    xs.push_back(rec.frequency);
    ys.push_back(phase_column ? rec.value2 : rec.value1);
  }
  if (xs.empty()) return;
  std::vector<float> xt(kGrid), corr(kGrid);
  // The correction is sampled on the curve's own FirstX..LastX grid, not on any context's.
  for (int m = 0; m < kGrid; ++m) xt[m] = static_cast<float>(GridFrequency(r.FirstX, r.LastX, m));
  Resample(static_cast<int>(xs.size()), xs.data(), ys.data(), kResampleLogLinear, kGrid, xt.data(),
           corr.data());
  for (int i = 0; i < kGrid; ++i) r.Points[i] -= corr[i];
}

int SmoothingHalfWidth(std::uint8_t smoothing, float f1, float f2) {
  static constexpr int kFraction[5] = {0, 12, 6, 3, 2};
  if (smoothing < 1 || smoothing > 4) return 0;
  // Number of smoothing bands across the span: octaves times bands per octave. For a 10-octave
  // span and index 3 that is 30, so h = kGrid / 60, truncated.
  const double bands = std::log2(static_cast<double>(f2) / f1) * kFraction[smoothing];
  if (!(bands > 0.0)) return 0;
  return static_cast<int>(kGrid / bands / 2.0);
}

void OctaveSmooth(TCurveRecord& curve, std::uint8_t smoothing) {
  const int h = SmoothingHalfWidth(smoothing, curve.FirstX, curve.LastX);
  if (h <= 0) return;
  // The sums read this copy, so points already smoothed do not feed the later ones.
  const auto src = curve.Points;
  for (int i = 0; i < kGrid; ++i) {
    // Near the ends the window is cut off and averages fewer points.
    const int lo = std::max(0, i - h), hi = std::min(kGrid - 1, i + h);
    double sum = 0.0;
    for (int j = lo; j <= hi; ++j) sum += src[j];
    curve.Points[i] = static_cast<float>(sum / (hi - lo + 1));
  }
}

void MinimumPhaseSpectrum(std::span<float> re, std::span<float> im) {
  const int n = static_cast<int>(re.size());
  const int half = n / 2;
  for (int i = 0; i < half; ++i) {
    // Log power of the lower half, mirrored into index n-1-i to form a real, symmetric input for
    // the cepstrum.
    const float l = std::log(re[i] * re[i] + im[i] * im[i] + LogFloor);
    re[i] = l;
    re[n - 1 - i] = l;
  }
  std::fill(im.begin(), im.end(), 0.0f);
  // The DC value and the last mirrored value are replaced by their neighbours.
  re[0] = re[1];
  re[n - 1] = re[n - 2];
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  // Folding the cepstrum: the middle of the first half is zeroed and the second half doubled,
  // while bins 0 and half keep their values.
  for (int i = 1; i < half; ++i) re[i] = 0.0f;
  for (int i = half + 1; i < n; ++i) re[i] *= 2.0f;
  std::fill(im.begin(), im.end(), 0.0f);
  FFT(n, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  // 1/n undoes the round trip through two forward transforms, and 1/2 turns log power into log
  // magnitude.
  const float scale = 1.0f / (2.0f * static_cast<float>(n));
  for (int i = 0; i < n; ++i) {
    const float mag = std::exp(re[i] * scale);
    const float ph = -im[i] * scale;
    re[i] = mag * std::cos(ph);
    im[i] = mag * std::sin(ph);
  }
}

int GroupDelayHalfWidth(int i) {
  // For the first ten points w = i, so i - w reaches index 0 and never goes below it.
  if (i <= 9) return i;
  if (i <= 2037) return 10;
  // At the top end w = kGrid - 1 - i, so i + w lands on the last point.
  return kGrid - 1 - i;
}

ResponseCurve GroupDelayCurve(const TCurveRecord& phase) {
  ResponseCurve out;
  // Copying the phase record keeps its axis, grid and flags; only the points and unit change.
  out.curve = phase;
  const float f1 = phase.FirstX, f2 = phase.LastX;
  for (int i = 1; i <= kGrid - 2; ++i) {
    const int w = GroupDelayHalfWidth(i);
    const double df = GridFrequency(f1, f2, i + w) - GridFrequency(f1, f2, i - w);
    const double dphi = static_cast<double>(phase.Points[i + w]) - phase.Points[i - w];
    // Degrees per Hz over 360 gives seconds, times 1000 gives ms. Example: a fall of 36 degrees
    // over 100 Hz gives 1 ms.
    out.curve.Points[i] = static_cast<float>(-dphi / df * 1000.0 / 360.0);
  }
  // The end points have no difference of their own and repeat their neighbours.
  out.curve.Points[0] = out.curve.Points[1];
  out.curve.Points[kGrid - 1] = out.curve.Points[kGrid - 2];
  out.curve.UnitCode = kUnitMs;
  Extremes(out);
  return out;
}

ResponseCurve PhaseByMode(std::span<const float> re, std::span<const float> im,
                          const ResponseViewContext& c, std::uint8_t phase_mode, bool wrapped) {
  if (phase_mode == kPhaseNormal) return PhaseCurve(re, im, c, wrapped);
  // Copies, so the caller's spectrum is left unchanged.
  std::vector<float> mre(re.begin(), re.end()), mim(im.begin(), im.end());
  MinimumPhaseSpectrum(mre, mim);
  if (phase_mode == kPhaseMinimum) return PhaseCurve(mre, mim, c, wrapped);
  // The minimum phase is always unwrapped here. In dBSPL both curves get the same correction
  // subtracted, so it cancels in the difference.
  const ResponseCurve spare = PhaseCurve(mre, mim, c, false);
  ResponseCurve out = PhaseCurve(re, im, c, wrapped);
  for (int i = 0; i < kGrid; ++i) out.curve.Points[i] -= spare.curve.Points[i];
  // Wrapped output keeps the fixed -180..180 extremes that PhaseCurve set.
  if (!wrapped) Extremes(out);
  return out;
}

float StepResponse(std::span<const float> h, std::span<float> out) {
  double s = 0.0;
  float peak = 0.0f;
  for (std::size_t k = 0; k < h.size(); ++k) {
    s += h[k];
    // out must hold at least h.size() values.
    out[k] = static_cast<float>(s);
    peak = std::max(peak, std::fabs(out[k]));
  }
  return peak;
}

void SchroederDecay(std::span<const float> h, std::span<float> out) {
  double e = 0.0;
  // Total energy, summed from the end like the decay below.
  for (std::size_t k = h.size(); k-- > 0;) e += static_cast<double>(h[k]) * h[k];
  double t = 0.0;
  for (std::size_t k = h.size(); k-- > 0;) {
    t += static_cast<double>(h[k]) * h[k];
    // Backward-integrated energy as a share of the total, in dB: 0 at the start, falling toward
    // the tail. An all-zero impulse gives 0 dB at every point, since both sides reduce to
    // LogFloor.
    out[k] = static_cast<float>(10.0 * std::log10((t + LogFloor) / (e + LogFloor)));
  }
}

void EnergyTimeCurve(std::span<const float> re, std::span<const float> im, std::span<float> out) {
  const int n = static_cast<int>(re.size());
  // b copies all of im, so im must be as long as re for the transforms to cover b.
  std::vector<float> a(n), b(im.begin(), im.end());
  float y = 0.0f;
  for (int k = 0; k < n; ++k) {
    // One-pole low-pass on the real impulse: each output is two thirds of the previous one plus a
    // third of the new sample.
    y = (2.0f * y + re[k]) / 3.0f;
    a[k] = y;
  }
  const Twiddles& t = TwiddlesFor(n);
  FFT(n, a.data(), b.data(), t.Sin.data(), t.Cos.data());
  for (int k = 1; k < n / 2; ++k) {
    // Doubling the positive bins and zeroing the upper half, including n/2, yields the analytic
    // signal; its squared modulus is the envelope.
    a[k] *= 2.0f;
    b[k] *= 2.0f;
  }
  std::fill(a.begin() + n / 2, a.end(), 0.0f);
  std::fill(b.begin() + n / 2, b.end(), 0.0f);
  InverseFFT(n, a.data(), b.data(), t.Sin.data(), t.Cos.data());
  float emax = 0.0f;
  for (int k = 0; k < n; ++k) {
    a[k] = a[k] * a[k] + b[k] * b[k];
    emax = std::max(emax, a[k]);
  }
  // dB relative to the largest value, so the peak lands at 0 dB.
  for (int k = 0; k < n; ++k) out[k] = 10.0f * std::log10((a[k] + LogFloor) / (emax + LogFloor));
}

VerticalRange MagnitudeAutoScale(float max, float top, float bottom, bool ohm) {
  if (ohm) return {RoundUpStep(max), 0.0f};
  const float span = top - bottom;
  if (!(span > 0.0f)) return {top, bottom};
  float c = -1000.0f;
  // Steps upward in fifths of the span from -1000 until at or above max. Example: span 50, max 23
  // gives c = 30, top 40, bottom -10. The i limit bounds the loop.
  for (int i = 1; c < max && i < 100000; ++i) c = -1000.0f + static_cast<float>(i) * span / 5.0f;
  const float t = c + span / 5.0f;
  return {t, t - span};
}

VerticalRange PhaseAutoScale(float max, float min, bool wrapped) {
  if (wrapped) return {max, min};
  // Multiples of 180 outside the data: max 250 gives 360, min -200 gives -360, max -50 gives 0.
  return {180.0f * std::trunc(max / 180.0f + 1.0f), 180.0f * std::trunc(min / 180.0f - 1.0f)};
}

VerticalRange DecayScaleAction(VerticalRange scale, int action) {
  // Move-down is refused once the top reaches 0 dB; NaN is refused as well.
  if (action == kMoveCurveDown && !(scale.top < 0.0f)) return scale;
  // Fields here are filled bottom, top, span, and read back as Max and Min.
  TScaleLimits s{scale.bottom, scale.top, scale.top - scale.bottom};
  ApplyLeftScaleAction(s, static_cast<ScaleAction>(action), false);
  return {s.Max, s.Min};
}

VerticalRange GroupDelayAutoScale(float max, float min) {
  // trunc rounds toward zero: max 3.7 gives 4, min -0.2 gives -1.
  return {std::trunc(max) + 1.0f, std::trunc(min) - 1.0f};
}

VerticalRange TimeAutoScale(float peak) {
  // A silent impulse gets a scale of at least ±RoundUpStep(1), not a zero span.
  const float a = peak == 0.0f ? 1.0f : std::fabs(peak);
  const float top = RoundUpStep(a);
  return {top, -top};
}

std::string FrequencyYLabel(std::uint8_t unit, bool processed_relative) {
  if (processed_relative) return "dB";
  // Codes above kUnitOhm are labelled dBV.
  return unit <= kUnitOhm ? UnitName(unit) : "dBV";
}

std::string TimeYLabel(std::uint8_t unit) {
  if (unit == kUnitDbspl) return "Pa";
  if (unit == kUnitOhm) return "Ohm";
  return "V";
}

VerticalRange ComputeTimeView(ImpulseResponse& a, int view) {
  switch (view) {
    case kViewStep:
      // Step and Schroeder write into the existing a.time_view, which must already be as long as
      // impulse_re.
      return TimeAutoScale(StepResponse(a.impulse_re, a.time_view));
    case kViewSchroeder:
      SchroederDecay(a.impulse_re, a.time_view);
      return DecayScale();
    case kViewEtc:
      EnergyTimeCurve(a.impulse_re, a.impulse_im, a.time_view);
      return DecayScale();
    default:
      // The impulse view copies impulse_re, so time_view takes its length.
      a.time_view = a.impulse_re;
      return TimeAutoScale(a.peak_impulse);
  }
}

ResponseFrequencyView FrequencyView(const ImpulseResponse& a, const ResponseViewSettings& s,
                                    int display, bool autoscale) {
  ResponseViewContext c = s.context;
  // Group delay comes from a phase difference, so the microphone correction is left out.
  if (display == kDisplayGroupDelay) c.mic = {};
  ResponseFrequencyView v;
  if (display == kDisplayPhase) {
    v.curve = PhaseByMode(a.spectrum_re, a.spectrum_im, c, s.phase_mode, s.wrapped);
    if (s.wrapped)
      v.scale = {180.0f, -180.0f};
    else
      v.scale = autoscale ? PhaseAutoScale(v.curve.max, v.curve.min, false) : s.phase;
    v.y_label = "Deg";
  } else if (display == kDisplayGroupDelay) {
    // Unwrapped, since differences across a ±180 jump would give spikes in the group delay.
    const ResponseCurve phase = PhaseByMode(a.spectrum_re, a.spectrum_im, c, s.phase_mode, false);
    v.curve = GroupDelayCurve(phase.curve);
    v.scale = autoscale ? GroupDelayAutoScale(v.curve.max, v.curve.min) : s.group_delay;
    v.y_label = "ms";
  } else {
    v.curve = MagnitudeCurve(a.spectrum_re, a.spectrum_im, c);
    // Magnitude is smoothed here, after MagnitudeCurve has taken its extremes, so the autoscale
    // sees the unsmoothed max.
    OctaveSmooth(v.curve.curve, c.smoothing);
    v.scale = autoscale ? MagnitudeAutoScale(v.curve.max, s.magnitude.top, s.magnitude.bottom,
                                             c.unit == kUnitOhm)
                        : s.magnitude;
    v.y_label = FrequencyYLabel(c.unit, c.processed_relative);
  }
  return v;
}

}  // namespace vorn
