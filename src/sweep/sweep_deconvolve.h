#pragma once
// From a captured sweep to impulse responses: the sweep's inverse filter (its exact
// inverse inside the swept band, falling to zero outside it), deconvolution by one real
// transform and one inverse transform of our own FFT, and the separation of the linear
// response from the harmonic responses that land at negative times L ln k.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sweep/sweep_signal.h"

namespace vorn {

// Samples of negative time kept next to sample 0 in every response (a device's response
// can start just before the capture's time zero, and the band limits ring on both sides
// of it). The last kSweepLead samples of each response array hold them, as MLS impulses
// hold theirs.
inline constexpr int kSweepLead = 256;
// Harmonics 2 ... 5 are separated.
inline constexpr int kSweepHarmonics = 4;

// The transform size M of a plan: the smallest power of two that holds the sweep, and the
// responses side by side (the 5th harmonic's lands L ln 5 before the linear one, which
// lasts as long as the silence after the sweep). The capture is folded onto M samples;
// harmonics above the 5th land further back and reach the linear response's tail only
// from orders no device shows (above e^((M - tail) / L rate)).
int SweepTransformSize(const SweepPlan& plan);

// The inverse filter of one excitation: the spectrum by which a capture's spectrum is
// multiplied (M bins, M = SweepTransformSize). It is
// 1 / X with a guard where X nearly vanishes (below f1), and a raised-cosine taper above
// f2 (a third of an octave, or up to half the rate) takes it to zero.
class SweepInverse {
 public:
  SweepInverse(const SweepPlan& plan, std::span<const std::int16_t> excitation);
  int Size() const { return m_; }
  const SweepPlan& Plan() const { return plan_; }
  // The whole deconvolved response (M samples, circular: the linear response from sample
  // 0, harmonic k's at M - L ln k). `capture` holds plan.Total() samples of the channel
  // in the excitation's counts; a capture equal to the excitation gives a unit pulse.
  void Deconvolve(std::span<const float> capture, std::vector<float>& response) const;
  // The filter in time (M samples, circular): what convolving a capture with it does.
  std::vector<float> Impulse() const;

 private:
  SweepPlan plan_;
  int m_ = 0;
  std::vector<float> re_, im_;  // M bins
};

// The linear and harmonic responses cut from a deconvolved response.
struct SweepResponses {
  std::vector<float> linear;  // n samples: sample 0 at time zero, the last kSweepLead before it
  // Harmonics 2 ... 5 at index 0 ... 3, harmonic_size samples each, laid out the same way
  // around their offsets.
  std::array<std::vector<float>, kSweepHarmonics> harmonics;
};

// Samples of each harmonic response: the largest power of two (at most n, at least 512)
// that fits between the offsets of harmonics 4 and 5 with its lead.
int HarmonicResponseSize(const SweepPlan& plan, int n);

// Cuts the responses from `response` (the M samples Deconvolve gives), the linear one
// n samples long, and limits each below f1 (a raised cosine over the third of an octave
// below f1) as a circular filter on its own length: what lies below the sweep is noise,
// and a filter applied after the cut adds no ringing that the cut would truncate.
SweepResponses SeparateResponses(std::span<const float> response, const SweepPlan& plan, int n);

// Band limit below f1 of a response of power-of-two length, circularly (see above).
void LimitBelow(std::vector<float>& h, double f1, double rate);

// The lag (samples, -M/2 ... M/2 - 1) at which a deconvolved reference response peaks: a
// peak in the second half of the circular response counts as negative. Used to align the
// measurement channel.
int ReferenceLag(std::span<const float> response);

}  // namespace vorn
