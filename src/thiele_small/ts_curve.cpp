/*
 * Turns a curve record into the 2048 frequency and impedance pairs the parameter computation
 * reads, and checks first whether a record can be such a curve at all.
 */
#include "thiele_small/ts_curve.h"

#include <cmath>

namespace vorn {

TSImpedanceCurve ImpedanceCurveFrom(const TCurveRecord& record) {
  TSImpedanceCurve c;
  const double x0 = record.FirstX, x1 = record.LastX;
  // q is the 2048th root of the span, so point 2047 lands one step below LastX: FirstX 10 and
  // LastX 20480 give q ≈ 1.00373, and point 2047 lies near 20404 Hz.
  const double q = std::pow(x1 / x0, 1.0 / kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i) {
    c.f[i] = x0 * std::pow(q, i);
    c.z[i] = record.Points[i];
  }
  return c;
}

std::string ImpedanceCurveFault(const TCurveRecord& record) {
  if (record.UnitCode != kUnitOhm) return "the curve is not an impedance (its unit is not Ohm)";
  if (record.XKind != kXLog) return "the curve does not lie on a logarithmic frequency axis";
  // The negated comparisons also reject NaN.
  if (!(record.FirstX > 0.0f) || !(record.FirstX < record.LastX) || !std::isfinite(record.LastX))
    return "the curve's frequency range is empty";
  for (float v : record.Points)
    if (!std::isfinite(v) || v < 0.0f) return "the curve holds values that are not impedances";
  return {};
}

}  // namespace vorn
