#pragma once
// Synthesis of the free-running generator's signals into plain sample buffers. Each buffer
// is one seamless loop: played repeatedly it gives a continuous signal. Amplitudes carry the
// fine output scale (`SignalScale`) so the coarse attenuator sets the rest of the level.
// Nothing here touches a device; the generator plays what these functions build.

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// The most samples the play buffer holds: 65535 bytes of 16-bit samples.
inline constexpr int kMaxLoopSamples = 32767;
// Tone-burst on plus off time above this (in ms) no longer fits the play buffer at 48000.
inline constexpr float kMaxBurstMs = 682.0f;
// Length of the two-tone loop; both tones are moved onto its frequency grid.
inline constexpr int kTwoToneLength = 16384;

// How a sine of a given frequency is laid out in the loop.
struct SinePlan {
  int tone_samples = 0;  // L: samples of tone (whole periods of `period`)
  int off_samples = 0;   // zeros after the tone (burst off time)
  int periods = 0;       // whole periods in the first loop before any burst extension
  float period = 0.0f;   // m: samples per period actually played
  int Length() const { return tone_samples + off_samples; }
};

// Finds a loop length holding whole periods: P = rate/f; if P > 2000 or its fraction is
// below 0.0005 one period of round(P) samples; otherwise k periods, k the first count whose
// summed length passes 2000 or has a fraction below 0.0005. A burst (on or off non-zero)
// repeats that loop until it covers the on time and appends the off time as zeros.
// A frequency that is not positive and finite, above the rate, or with a period longer
// than the play buffer (kMaxLoopSamples) gives an empty plan.
SinePlan PlanSine(float rate, float frequency, float time_on_ms, float time_off_ms);

// sample i = round(sin(2*pi*i/m) * scale * 32767) for the tone, then the zeros.
std::vector<std::int16_t> BuildSine(const SinePlan& plan, float scale);

// The index g of the two-tone grid (rate/16384 apart) at or above `frequency`: the smallest
// integer with g * rate/16384 >= frequency.
int TwoToneBin(float rate, float frequency);

// 16384 samples: scale*(l1/100*32767)*sin(2*pi*i*g/16384) + the same for l2 and h, rounded
// and held to the 16-bit range (levels above 100 % in sum clip instead of wrapping).
std::vector<std::int16_t> BuildTwoTone(float rate, float f1, float f2, float level1_percent,
                                       float level2_percent, float scale);

// Multiplies every sample by scale, rounding to the nearest integer (ties to even), when the
// scale is below 1; a scale of 1 or more leaves the samples as they are.
void ApplyScale(std::span<std::int16_t> samples, float scale);

// Rounds to the nearest integer with ties to the even one and holds the result to
// -32768 ... 32767.
std::int16_t RoundToSample(double v);

}  // namespace vorn
