#pragma once
// The impedance curve the parameters are computed from: 2048 points (frequency, |Z|) on
// the logarithmic grid of a curve record.

#include <array>
#include <string>

#include "graph/model/curve_record.h"

namespace vorn {

struct TSImpedanceCurve {
  std::array<double, kCurvePoints> f{};  // Hz, ascending
  std::array<double, kCurvePoints> z{};  // ohm
};

// Point i lies at FirstX x q^i with q = (LastX / FirstX)^(1/2048); |Z| is Points[i].
TSImpedanceCurve ImpedanceCurveFrom(const TCurveRecord& record);

// Empty when the record can be an impedance magnitude curve: unit Ohm, logarithmic x,
// 0 < FirstX < LastX, every point finite and not negative. Otherwise what is wrong.
std::string ImpedanceCurveFault(const TCurveRecord& record);

}  // namespace vorn
