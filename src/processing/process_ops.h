#pragma once
// The operations that act on each point of a response on its own (codes 1..8, 10, 12, 13),
// shared by the MLS bins and the stepped-sine points, and the merge factor both merges use.

#include <span>

#include "core/complex.h"
#include "processing/process_record.h"

namespace vorn {

// a / b with 1e-18 added to |b|^2, so a zero in the divisor gives a large finite value
// instead of infinities.
TComplex GuardedDiv(TComplex a, TComplex b);

// Applies the record's operation to every value h[i] at frequency freq[i] (Hz). `ref` holds
// the reference at the same points for the codes that use one (else it may be empty).
// Codes 9 and 11 are not pointwise and leave h alone.
void ApplyPointwise(const TProcessRecord& r, std::span<TComplex> h, std::span<const double> freq,
                    std::span<const TComplex> ref);

}  // namespace vorn
