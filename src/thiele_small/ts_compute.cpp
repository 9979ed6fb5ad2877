#include "thiele_small/ts_compute.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace vorn {
namespace {

constexpr int kLast = kCurvePoints - 1;  // 2047
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// First index whose frequency is at least `hz`; kCurvePoints when there is none.
int FirstAtOrAbove(const TSImpedanceCurve& c, double hz) {
  for (int i = 0; i < kCurvePoints; ++i)
    if (c.f[i] >= hz) return i;
  return kCurvePoints;
}

// The peak: the largest value over 0 ... w, equal values going to the later index. While
// the largest sits at w itself (a curve still rising at its end), w shrinks. -1 when w
// reaches 0.
int FindPeak(const TSImpedanceCurve& c) {
  // best[i] = the index of the largest value over 0 ... i (later index on ties).
  std::array<int, kCurvePoints> best{};
  for (int i = 1; i < kCurvePoints; ++i) best[i] = c.z[i] >= c.z[best[i - 1]] ? i : best[i - 1];
  for (int w = kLast; w > 0; --w)
    if (best[w] != w) return best[w];
  return -1;
}

// Inductance in mH from |Z| at f where the resistive part is Re (nothing when |Z| <= Re).
void WriteInductance(const TSImpedanceCurve& c, double re, double hz, float& out) {
  const int i = FirstAtOrAbove(c, hz);
  if (i == 0 || i >= kCurvePoints) return;
  const double z = c.z[i - 1];
  if (z > re) out = static_cast<float>(std::sqrt(z * z - re * re) / (kTwoPi * hz) * 1000.0);
}

// The block's circuit fields from Fs, Qms and ZMax.
TSCircuit CircuitFromBlock(TTSParams& b) {
  TSCircuit k;
  const double w0 = kTwoPi * b.Fs;
  k.res = static_cast<double>(b.ZMax) - b.Re;
  k.cmes = b.Qms / (w0 * k.res);
  k.lces = 1.0 / (w0 * w0 * k.cmes);
  b.RES = static_cast<float>(k.res);
  b.CMES = static_cast<float>(k.cmes * 1e6);
  b.LCES = static_cast<float>(k.lces * 1e3);
  return k;
}

}  // namespace

std::string TsStatusText(int status) {
  switch (status) {
    case kTsOk:
      return "";
    case kTsNoRe:
      return "Re is 0";
    case kTsNoPeak:
      return "the curve has no maximum inside its range";
    case kTsResonanceOutOfRange:
      return "the resonance lies below 1.2 times the curve's first frequency or above 4000 Hz";
    case kTsNoUpperPoint:
      return "the impedance peak lies above 3000 ohm or has no -3 dB point above it";
    case kTsF2Zero:
      return "the upper -3 dB frequency f2 is 0";
    case kTsF1EqualsF2:
      return "the -3 dB frequencies f1 and f2 coincide";
    default:
      return "unknown status " + std::to_string(status);
  }
}

double CircuitImpedance(const TSCircuit& c, double re, double le, double f) {
  const double w = kTwoPi * f;
  const std::complex<double> y(1.0 / c.res, w * c.cmes - 1.0 / (w * c.lces));
  return std::abs(1.0 / y + std::complex<double>(re, w * le));
}

TSCircuit RefineCircuit(const TSImpedanceCurve& curve, double re, double le, int start, int end,
                        const TSCircuit& from) {
  // The angular frequencies and measured values of the range, computed once.
  std::vector<double> w, zm;
  for (int i = start; i <= end; ++i) {
    w.push_back(kTwoPi * curve.f[i]);
    zm.push_back(curve.z[i]);
  }
  auto trial = [](double s, int k) { return 0.9 * s + k * 0.02 * s; };
  TSCircuit best = from;
  double best_err = 1e12;
  for (int i = 1; i <= 11; ++i) {
    const double g = 1.0 / trial(from.res, i);
    for (int j = 1; j <= 11; ++j) {
      const double c = trial(from.cmes, j);
      for (int k = 1; k <= 11; ++k) {
        const double l = trial(from.lces, k);
        double err = 0.0;
        for (std::size_t n = 0; n < w.size(); ++n) {
          // 1 / (g + jb) = (g - jb) / (g^2 + b^2), then Re + j w Le in series.
          const double b = w[n] * c - 1.0 / (w[n] * l);
          const double d = g * g + b * b;
          const double zr = re + g / d, zi = w[n] * le - b / d;
          const double diff = std::sqrt(zr * zr + zi * zi) - zm[n];
          err += diff * diff;
        }
        if (err < best_err) {
          best_err = err;
          best = {1.0 / g, c, l};
        }
      }
    }
  }
  return best;
}

TSFitQuality MeasureFit(const TSImpedanceCurve& curve, double re, double le, int start, int end,
                        const TSCircuit& circuit, bool refined) {
  TSFitQuality q;
  if (start < 0 || end >= kCurvePoints || end < start) return q;
  double sq = 0.0, sum = 0.0;
  for (int i = start; i <= end; ++i) {
    const double d = CircuitImpedance(circuit, re, le, curve.f[i]) - curve.z[i];
    sq += d * d;
    sum += curve.z[i];
  }
  const int n = end - start + 1;
  const double rms = std::sqrt(sq / n), mean = sum / n;
  if (!std::isfinite(rms) || !(mean > 0.0)) return q;
  q.Valid = true;
  q.Refined = refined;
  q.RmsOhm = static_cast<float>(rms);
  q.RmsPercent = static_cast<float>(100.0 * rms / mean);
  q.FromHz = static_cast<float>(curve.f[start]);
  q.ToHz = static_cast<float>(curve.f[end]);
  return q;
}

TSComputation ComputeTsFromCurve(TTSParams& b, const TSImpedanceCurve& c, bool mse,
                                 const std::string& date) {
  TSComputation out;
  const double re = b.Re;
  // A negative Re (the dialog stores what it converts before it warns) would make every
  // figure below NaN; it counts as no Re at all.
  if (!(re > 0.0)) return out.status = kTsNoRe, out;

  const int p = FindPeak(c);
  if (p < 0) return out.status = kTsNoPeak, out;
  const double fs = c.f[p], zmax = c.z[p];
  b.Fs = static_cast<float>(fs);
  b.ZMax = static_cast<float>(zmax);
  if (1.2 * c.f[0] > fs || fs > 4000.0) return out.status = kTsResonanceOutOfRange, out;

  const double zf1f2 = std::sqrt(zmax * re);
  b.ZF1F2 = static_cast<float>(zf1f2);
  int j = p + 1;
  while (j < kLast && c.z[j] > zf1f2) ++j;
  const double f2 = c.f[j];
  b.F2 = static_cast<float>(f2);
  if (zmax > 3000.0 || f2 < fs) return out.status = kTsNoUpperPoint, out;
  if (f2 == 0.0) return out.status = kTsF2Zero, out;

  const double f1 = fs * fs / f2;
  b.F1 = static_cast<float>(f1);
  if (f2 - f1 == 0.0) return out.status = kTsF1EqualsF2, out;

  const double r0 = zmax / re, bw = fs / (f2 - f1);
  b.Qms = static_cast<float>(std::sqrt(r0) * bw);
  b.Qes = static_cast<float>(bw * zf1f2 / (zmax - re));
  b.Qts = static_cast<float>(std::sqrt(re / zmax) * bw);
  out.circuit = CircuitFromBlock(b);

  double zmin = 1.0 / 1e-18;
  for (int i = FirstAtOrAbove(c, fs); i <= kLast - 1; ++i) zmin = std::min(zmin, c.z[i]);
  b.ZMin = static_cast<float>(zmin);
  double sum = 0.0;
  for (int i = 0; i <= kLast - 1; ++i) sum += c.z[i];
  b.ZAvg = static_cast<float>(sum / kLast);
  WriteInductance(c, re, 1000.0, b.L1kHz);
  WriteInductance(c, re, 10000.0, b.L10kHz);

  out.fit_start = std::min(FirstAtOrAbove(c, f1 / 3.0), kLast);
  out.fit_end = std::min(FirstAtOrAbove(c, 3.0 * f2), kLast) - 1;
  // The inductance the circuit carries in series comes from well above the resonance;
  // a curve ending sooner gives its last point but one.
  const int a = std::max(std::min(FirstAtOrAbove(c, 20.0 * fs), kLast) - 1, 0);
  out.le = (c.f[a] > c.f[kLast] || c.z[a] < re)
               ? 0.0
               : std::sqrt(c.z[a] * c.z[a] - re * re) / (kTwoPi * c.f[a]);
  b.Date = date;

  // The refinement needs a range to fit over; a degenerate one leaves the geometric values.
  const bool refine = mse && out.fit_end - out.fit_start >= 2;
  if (refine) {
    const TSCircuit k = RefineCircuit(c, re, out.le, out.fit_start, out.fit_end, out.circuit);
    const double ratio = std::sqrt(k.cmes / k.lces);
    b.Fs = static_cast<float>(1.0 / (kTwoPi * std::sqrt(k.lces * k.cmes)));
    b.ZMax = static_cast<float>(k.res + re);
    const double qms = ratio * k.res, qes = re * ratio;
    b.Qms = static_cast<float>(qms);
    b.Qes = static_cast<float>(qes);
    b.Qts = static_cast<float>(1.0 / (1.0 / qms + 1.0 / qes));
    CircuitFromBlock(b);
    out.circuit = k;
  }
  out.model.resize(kLast);
  for (int i = 0; i < kLast; ++i) out.model[i] = CircuitImpedance(out.circuit, re, out.le, c.f[i]);
  b.Fit = MeasureFit(c, re, out.le, out.fit_start, out.fit_end, out.circuit, refine);
  out.status = kTsOk;
  return out;
}

std::string TsDateText() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d-%m-%Y %H.%M.%S", &local);
  return buf;
}

}  // namespace vorn
