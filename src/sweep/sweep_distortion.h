#pragma once
// Harmonic distortion versus frequency from the harmonic impulse responses: at a
// fundamental frequency f, harmonic k's response at k f over the linear response at f.

#include <span>
#include <vector>

#include "graph/model/curve_record.h"
#include "sweep/sweep_result.h"
#include "sweep/sweep_settings.h"

namespace vorn {

// What a distortion curve holds where harmonic k is not measured (k f outside the
// sweep): far below any real distortion.
inline constexpr float kNoDistortionDb = -200.0f;

// |H_k(k f)| / |H_1(f)| for each fundamental frequency (k = 2 ... 5); NaN where k f is
// outside f1 ... f2 of the plan, f below f1, or f below 4 bins of the harmonic
// responses' transform (4 rate / harmonic_size: the harmonics are spaced L ln(k+1)/k
// apart, so a longer sweep resolves lower frequencies). Both responses are taken over
// harmonic_size samples (the linear one cut to that length) with the same window.
std::vector<double> HarmonicRatios(const TSweepResult& r, const TSweepSettings& s, int k,
                                   std::span<const double> fundamentals);

// Harmonic k in dB below the fundamental on the 2048-point log grid f1 ... f2 of the
// view (unit dB, right scale); kNoDistortionDb where not measured.
TCurveRecord HarmonicDistortionCurve(const TSweepResult& r, const TSweepSettings& s, int k,
                                     float f1, float f2);

}  // namespace vorn
