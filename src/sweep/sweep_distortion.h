#pragma once
// Harmonic distortion versus frequency from the harmonic impulse responses: at a
// fundamental frequency f, harmonic k's response at k f over the linear response at f.

#include <span>
#include <vector>

#include "graph/model/curve_record.h"
#include "sweep/sweep_result.h"
#include "sweep/sweep_settings.h"

namespace vorn {

// What a distortion curve holds where the harmonic's ratio is nothing at all: far below
// any real distortion.
inline constexpr float kNoDistortionDb = -200.0f;

// The fundamentals f at which harmonic k is measured, lo ... hi (lo > hi: none). From
// where the sweep has risen to its full level and from 4 bins of the harmonic responses'
// transform (4 rate / harmonic_size: the harmonics are spaced L ln(k+1)/k apart, so a
// longer sweep resolves lower frequencies), up to where k f meets the sweep's fade-out:
// there the deconvolution divides a harmonic made at full level by the faded sweep, and
// the ratio would climb towards the top of the band.
struct HarmonicBand {
  double lo = 0.0, hi = -1.0;
};
HarmonicBand HarmonicBandOf(const TSweepResult& r, const TSweepSettings& s, int k);

// |H_k(k f)| / |H_1(f)| for each fundamental frequency (k = 2 ... 5); NaN outside the
// harmonic's band. Both responses are taken over harmonic_size samples (the linear one
// cut to that length) with the same window.
std::vector<double> HarmonicRatios(const TSweepResult& r, const TSweepSettings& s, int k,
                                   std::span<const double> fundamentals);

// Harmonic k in dB below the fundamental (unit dB, right scale) on the 2048-point log grid
// of the part of f1 ... f2 within the harmonic's band, so the band it does not measure is
// not drawn; an empty record when the two do not meet.
TCurveRecord HarmonicDistortionCurve(const TSweepResult& r, const TSweepSettings& s, int k,
                                     float f1, float f2);

}  // namespace vorn
