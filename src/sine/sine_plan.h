#pragma once
// The sweep's frequency plan, the length of every step, the step table that files store
// and the stimulus: whole periods of a table sine per step, highest frequency first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/record_layout.h"
#include "sine/sine_settings.h"

namespace vorn {

// Steps a table holds (one record more than a sweep can use).
inline constexpr int kSinTableSize = 601;
inline constexpr int kSinMaxSteps = 600;
inline constexpr int kSinSampleRate = 48000;
// The sine table of the tone synthesis and of the Fourier sums.
inline constexpr int kSinTableEntries = 16384;
// Zero samples that follow the stimulus.
inline constexpr int kSinStimulusTail = 16384;
// The highest grid value a plan ends with.
inline constexpr float kSinPlanCap = 22387.0f;

struct TSinStep {
  float Freq = 0.0f;              // nominal frequency, Hz
  float SamplesPerPeriod = 0.0f;  // m / k, as played
  std::int32_t Length = 0;        // L = 2m samples
  std::int32_t Periods = 0;       // 2k whole periods in L
  std::int16_t Range = 0;         // input range index used for the step
  friend bool operator==(const TSinStep&, const TSinStep&) = default;
};

// clang-format off
inline constexpr auto kSinStepLayout = RecordLayout<TSinStep, 20>(
    Row(0, &TSinStep::Freq),
    Row(4, &TSinStep::SamplesPerPeriod),
    Row(8, &TSinStep::Length),
    Row(12, &TSinStep::Periods),
    Row(16, &TSinStep::Range));
// clang-format on

// Steps in playing order: record 0 is the highest frequency.
struct TSinStepTable {
  std::array<TSinStep, kSinTableSize> Steps{};
  std::int32_t TotalLength = 0;  // stimulus samples, the tail not counted
  std::int32_t Count = 0;
  friend bool operator==(const TSinStepTable&, const TSinStepTable&) = default;
};

inline constexpr std::size_t kSinStepTableSize = 12028;
// clang-format off
inline constexpr auto kSinStepTableLayout = RecordLayout<TSinStepTable, kSinStepTableSize>(
    Row<record_coding::ArrayOf<record_coding::Nested<kSinStepLayout>, kSinTableSize>>(
        0, &TSinStepTable::Steps),
    Row(12020, &TSinStepTable::TotalLength),
    Row(12024, &TSinStepTable::Count));
// clang-format on

// The grid ratio u of a resolution code (0 = 1/3 ... 4 = 1/48 octave).
double SinGridRatio(int resolution);
// The plan: from the grid value at or below fmin (at least 10 Hz) to the first grid value
// above fmax, capped at 22387 Hz; ascending, at most 600 values. Grid values are
// 10 x u^n Hz, computed on the 1/48-octave grid so that every resolution's values are the
// same numbers.
std::vector<float> SinFrequencyPlan(float fmin, float fmax, int resolution);

// The step of one frequency: m samples holding k whole periods (m > 200), played twice.
TSinStep SinStepFor(float f);
// The table of a plan (steps from the highest frequency down); ranges are 0.
TSinStepTable SinStepTableFor(std::span<const float> plan);
// Where step j starts in the stimulus (the sum of the lengths before it).
std::vector<std::size_t> SinStepOffsets(const TSinStepTable& t);
// True when the table could come from a plan: 1 ... 600 steps with lengths and period
// counts in their ranges, descending frequencies and a total that is the lengths' sum.
bool SinStepTableValid(const TSinStepTable& t);

// The index into the sine table nearest to angle 2 pi num / den (ties to even), modulo
// the table size; the cosine is the entry a quarter table later.
inline int SinTableIndex(std::int64_t num, std::int64_t den) {
  const std::int64_t q = num * kSinTableEntries;
  std::int64_t i = q / den;
  const std::int64_t r = q % den;
  if (2 * r > den || (2 * r == den && (i & 1))) ++i;
  return static_cast<int>(i & (kSinTableEntries - 1));
}
// sin(2 pi i / 16384), i = 0 ... 16383.
const std::array<float, kSinTableEntries>& SinTable();

// Writes the L samples of a step: round(sin(2 pi n k / m) x A x 32767).
void SinStepSamples(const TSinStep& step, float amplitude, std::int16_t* out);
// All steps concatenated, followed by the 16384 zero samples.
std::vector<std::int16_t> SinStimulus(const TSinStepTable& t, float amplitude);

// Stepped playing of one step, not gated: the step repeated a times (a >= 4, a x L >=
// 9600), played for a x L samples but never fewer than 12000.
int SinRepeats(int length);
std::size_t SinStepPlayLength(int length);
// A burst of `repeats` blocks of the step: repeats x L samples, never fewer than 12000.
std::size_t SinBurstPlayLength(int length, int repeats);
// Gated: one step then silence, this many samples played.
inline constexpr std::size_t kSinGatedPlayLength = 25984;

}  // namespace vorn
