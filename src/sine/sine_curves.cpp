/*
 * Turns a result table into a fixed-size curve record, and helps callers pick microphone records,
 * scale the graph and map frequencies back to grid points. BuildSinCurve computes a magnitude or
 * unwrapped phase per step and resamples it onto the log grid. It then adds the unit offset and
 * records the extremes. Microphone correction, smoothing and wrapping come last, in that order.
 */
#include "sine/sine_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/complex.h"
#include "core/levels.h"
#include "hardware/microphone.h"
#include "mls/mls_views.h"

namespace vorn {

SinCurve BuildSinCurve(const TSinTable& table, const TSinSettings& s, const SinCurveOptions& o) {
  SinCurve out;
  TCurveRecord& r = out.curve;
  // Axis 1 marks a phase curve and 0 a magnitude curve.
  r.Axis = o.phase ? 1 : 0;
  r.UnitCode = s.Unit;
  r.XKind = kXLog;
  r.Shown = 1;
  const int n = SinTableCount(table);
  if (n == 0) return out;
  out.empty = false;
  std::vector<float> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
  // p carries the previous step's phase, so CPhaseNear can return the value nearest to it and keep
  // consecutive steps from jumping by a full turn.
  float p = 0.0f;
  for (int i = 0; i < n; ++i) {
    const TComplex h{table[i].Re, table[i].Im};
    xs[i] = table[i].Freq;
    if (o.phase) {
      p = i == 0 ? CPhase(h) : CPhaseNear(h, p);
      ys[i] = p;
    } else if (s.Unit == kSinOhm) {
      ys[i] = CAbs(h);
    } else {
      // LogFloor keeps log10 finite when a magnitude is exactly zero.
      ys[i] = 20.0f * std::log10(CAbs(h) + LogFloor);
    }
  }
  r.FirstX = xs.front();
  r.LastX = xs.back();
  std::vector<float> xt(kCurvePoints);
  // The grid frequencies are computed before the single-entry case below widens LastX.
  for (int i = 0; i < kCurvePoints; ++i) xt[i] = LogPointX(kCurvePoints, r.LastX, r.FirstX, i);
  if (n == 1) {
    r.LastX = r.FirstX * 1.0001f;  // one step: a flat, non-empty record
    std::fill(r.Points.begin(), r.Points.end(), ys[0]);
  } else {
    Resample(n, xs.data(), ys.data(), kResampleSpline, kCurvePoints, xt.data(), r.Points.data());
  }
  if (!o.phase && !s.Relative) {
    float add = 0.0f;
    if (s.Unit == kSinDbu) add = DbuCurveOffset;
    if (s.Unit == kSinDbspl) add = SplOffset;
    if (s.Unit == kSinDbrel) add = -s.RelRef;
    if (add != 0.0f)
      for (float& v : r.Points) v += add;
  }
  // The extremes include the unit offset but come before microphone correction, smoothing and
  // wrapping.
  out.max = -std::numeric_limits<float>::infinity();
  out.min = std::numeric_limits<float>::infinity();
  for (float v : r.Points) {
    out.max = std::max(out.max, v);
    out.min = std::min(out.min, v);
  }
  if (s.Unit == kSinDbspl && !s.Relative) SubtractMicCorrection(r, o.mic, o.phase);
  if (o.smooth) OctaveSmooth(r, s.Smoothing);
  if (o.phase && o.wrap)
    for (float& v : r.Points) v = WrapPhase(v);
  return out;
}

std::span<const MicRecord> SinMicRecords(const TSinSettings& s) {
  if (s.Unit != kSinDbspl) return {};
  if (!MicCorrection(MicInput::A) && !MicCorrection(MicInput::B)) return {};
  return UsedMicRecords(MicTable(MicInputOfChannel(s.Channel)));
}

VerticalRange SinAutoScale(float max, const TSinSettings& s) {
  return MagnitudeAutoScale(max, s.MagTop, s.MagBottom, s.Unit == kSinOhm);
}

int SinGridPointAtOrAbove(const TCurveRecord& curve, float f, int from) {
  if (curve.IsEmpty()) return -1;
  // The scan starts at from, so a caller asking for rising frequencies with its last index walks
  // the grid once in all.
  for (int i = std::max(0, from); i < kCurvePoints; ++i)
    if (LogPointX(kCurvePoints, curve.LastX, curve.FirstX, i) >= f) return i;
  // The grid's last point lies one ratio below its last frequency, which is still a
  // measured step.
  return f <= curve.LastX * (1.0f + 1e-6f) ? kCurvePoints - 1 : -1;
}

}  // namespace vorn
