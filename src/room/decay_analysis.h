#pragma once
// Backward integration of a squared impulse response with the background noise taken out
// by Lundeby's iterative method: the noise level, the point where the decay meets it (the
// truncation point), the late decay's slope and the energy the decay would still have had
// after that point (the correction term).

#include <span>
#include <vector>

namespace vorn {

struct DecayFit {
  bool found = false;            // false: no decay above the noise could be made out
  double noise = 0;              // mean background energy per sample
  std::size_t crossing = 0;      // truncation point, samples from the start
  double slope_db_per_s = 0;     // late decay, negative
  double correction = 0;         // energy after the truncation point (model decay)
  double correction_moment = 0;  // its first moment, sum of n e[n] over n >= crossing
};

// `energy`: the squared response from its onset, at `rate`.
DecayFit FitDecay(std::span<const double> energy, double rate);

// The backward integral S[n] = sum of energy[m] for n <= m < crossing, plus the
// correction; the curve continues past the crossing as the model decay. Without a fit
// found, the plain backward integral over the whole response.
std::vector<double> BackwardIntegral(std::span<const double> energy, const DecayFit& fit,
                                     double rate);

// Least-squares line through the backward integral in dB (relative to its start) over the
// samples from where it first falls to `top_db` until it first falls below `bottom_db`:
// the time a decay of 60 dB takes at that slope, in seconds. NaN when the curve does not
// reach `bottom_db` or the line does not fall.
double DecayTime(std::span<const double> integral, double rate, double top_db, double bottom_db);

}  // namespace vorn
