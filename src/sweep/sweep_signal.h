#pragma once
// The exponential sine sweep: instantaneous frequency f1 e^(t/L) from f1 at t = 0 to f2 at
// t = T, L = T / ln(f2/f1), with short fades at both ends, followed by silence. The k-th
// harmonic of a sweep is the same sweep run ahead by L ln k, which is where its impulse
// response lands after deconvolution.

#include <cstdint>
#include <span>
#include <vector>

#include "sweep/sweep_settings.h"

namespace vorn {

// The fades: a raised-cosine rise over the first sixth of an octave and a fall over the
// last 1/24 octave, so the sweep neither starts nor ends with a step.
inline constexpr double kSweepFadeInOctaves = 1.0 / 6.0;
inline constexpr double kSweepFadeOutOctaves = 1.0 / 24.0;

struct SweepPlan {
  double f1 = 10.0, f2 = 22000.0;  // Hz
  double rate = 48000.0;
  int sweep_samples = 0;          // round(T rate)
  int tail_samples = 0;           // silence captured after the sweep
  double L = 0.0;                 // T / ln(f2/f1), seconds
  int fade_in = 0, fade_out = 0;  // samples

  int Total() const { return sweep_samples + tail_samples; }
  // L ln k in samples: how far ahead of the linear response harmonic k lands.
  double HarmonicOffset(int k) const;
  // The sweep's instantaneous frequency at sample n.
  double FrequencyAt(double n) const;
  // The band the sweep plays at full level, between the end of its fade-in and the start
  // of its fade-out.
  double FullLevelLow() const;
  double FullLevelHigh() const;
};

// Throws std::invalid_argument unless 0 < f1 < f2 <= rate / 2, seconds and tail positive.
SweepPlan PlanSweep(double f1, double f2, double seconds, double tail_seconds, double rate);
SweepPlan PlanSweep(const TSweepSettings& s);

// The sweep at unit amplitude with its fades (sweep_samples values).
std::vector<double> SweepWaveform(const SweepPlan& p);
// What is played: the waveform at `amplitude` counts (RoundToSample), then the tail's
// zeros (Total() samples).
std::vector<std::int16_t> SweepExcitation(const SweepPlan& p, double amplitude);
// The amplitude of a sweep at the generator's output level: a sine of this peak is the
// level the generator is set to (its fine scale SignalScale, at most 1, times 32767).
double SweepAmplitude(float signal_scale);

}  // namespace vorn
