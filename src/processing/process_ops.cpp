/*
 * Carries out the pointwise operations on complex values in double precision: each point is
 * widened from TComplex, combined with a constant operand or with the reference value at the same
 * index, and narrowed back to float. Every division goes through DivWide, which multiplies by the
 * conjugate and adds LogFloor to the squared magnitude of the divisor.
 */
#include "processing/process_ops.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace vorn {
namespace {

using C = std::complex<double>;

C Wide(TComplex a) {
  return {a.Re, a.Im};
}
TComplex Narrow(C a) {
  return {static_cast<float>(a.real()), static_cast<float>(a.imag())};
}
C DivWide(C a, C b) {
  // A divisor of exactly zero gives a zero result instead of a division by zero.
  return a * std::conj(b) / (std::norm(b) + LogFloor);
}

}  // namespace

TComplex GuardedDiv(TComplex a, TComplex b) {
  return Narrow(DivWide(Wide(a), Wide(b)));
}

void ApplyPointwise(const TProcessRecord& r, std::span<TComplex> h, std::span<const double> freq,
                    std::span<const TComplex> ref) {
  const bool file = UsesReference(r);
  const C value(r.Value1, r.Value2);
  const double rs = r.Value3;
  // Value1 in dB becomes a linear factor: 6 dB gives about 1.995.
  const double gain = std::pow(10.0, r.Value1 / 20.0);
  // Value1 is in milliseconds; tau is in seconds.
  const double tau = r.Value1 / 1000.0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const C x = Wide(h[i]);
    const C o = file ? Wide(ref[i]) : value;
    C y = x;
    switch (r.Code) {
      case kProcAdd:
        y = x + o;
        break;
      case kProcSub:
        y = x - o;
        break;
      case kProcMul:
        y = x * o;
        break;
      case kProcDiv:
        y = DivWide(x, o);
        break;
      case kProcDbShift:
        // 0 dB leaves every value exactly as it was.
        if (r.Value1 == 0.0f) continue;
        y = x * gain;
        break;
      case kProcDivJw:
        // Divides by j·f/Value1, so at f equal to Value1 the divisor is exactly j.
        y = DivWide(x, C(0.0, freq[i] / r.Value1));
        break;
      case kProcMulJw:
        y = x * C(0.0, freq[i] / r.Value1);
        break;
      case kProcSpl:
        y = DivWide(x, o) * std::sqrt(rs);
        break;
      case kProcTimeShift: {
        // Adds 2πfτ to the phase and keeps the magnitude: at 500 Hz and 1 ms that is π, a sign
        // flip.
        const double phase = std::arg(x) + 2.0 * std::numbers::pi * freq[i] * tau;
        y = std::polar(std::abs(x), phase);
        break;
      }
      case kProcCi:  // Z = H / ((R - H) / Rs)
        y = DivWide(x, (o - x) / rs);
        break;
      case kProcCv:  // Z = (R - H) / (H / Rs)
        y = DivWide(o - x, x / rs);
        break;
      default:
        // Codes without a pointwise rule (0, 9, 11) leave h[i] untouched.
        continue;
    }
    h[i] = Narrow(y);
  }
}

}  // namespace vorn
