#pragma once
// The rules of the sweep's settings, kept apart from the dialog's widgets so that the
// "Log Sweep" settings dialog and `vorn-cli sweep` apply the same ranges and defaults.

#include <optional>
#include <string>

#include "sweep/sweep_settings.h"

namespace vorn {

// Ranges of the fields.
inline constexpr float kSweepMinSeconds = 0.5f;
inline constexpr float kSweepMaxSeconds = 60.0f;
inline constexpr float kSweepMinTail = 0.1f;
inline constexpr float kSweepMaxTail = 30.0f;
inline constexpr float kSweepMinFreq = 1.0f;
// f2 / f1 at least this: the 5th harmonic's response must lie inside the sweep.
inline constexpr float kSweepMinRatio = 8.0f;
inline constexpr int kSweepMaxAverages = 1000;
inline constexpr int kSweepMinSize = 4096;
inline constexpr int kSweepMaxSize = 131072;

// The highest f2 at a rate: half the rate.
float SweepMaxStopFreq(std::uint16_t rate);

// The first rule a record breaks, as the text the dialog and vorn-cli show; nothing when
// every field is in range: f1 >= 1 Hz, f2 <= rate / 2, f2 >= 8 f1, 0.5 <= T <= 60 s,
// 0.1 <= tail <= 30 s, 1 ... 1000 averages, a size 4096 ... 131072 (power of two) that the
// tail holds, rate 48000, channel A, B or BAL, unit dBV, dBu, dBSPL or dBRel, alignment
// latency or reference (which needs channel A, B being the reference).
std::optional<std::string> SweepSettingsProblem(const TSweepSettings& s);

// A size the tail can hold: the largest power of two 4096 ... 131072 not above the tail's
// samples (4096 for shorter tails).
std::int32_t SweepSizeForTail(float tail_seconds, std::uint16_t rate);

// What the dialog does on a new tail: the tail, and the size cut down to what it holds.
void SetSweepTail(TSweepSettings& s, float tail_seconds);

}  // namespace vorn
