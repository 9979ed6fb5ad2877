/*
 * Turns a frequency range into the sweep that is played: grid frequencies become steps of whole
 * periods, stored highest first with their summed length, and the steps are synthesised from one
 * shared sine table and laid end to end. A validity check applies the same limits to tables read
 * from elsewhere, and the play-length helpers size the playback of one step.
 */
#include "sine/sine_plan.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// Grid steps of each resolution on the 1/48-octave grid (u = 10^(0.00625 x steps)).
constexpr int kGridSteps[kSinResolutions] = {16, 8, 4, 2, 1};
constexpr double kFinestExponent = 0.00625;

// Every resolution reads this one grid, so equal n48 gives equal values; 48 grid steps multiply by
// 10^0.3, e.g. n48 = 48 gives about 19.95 Hz.
double GridValue(long n48) {
  return 10.0 * std::pow(10.0, kFinestExponent * static_cast<double>(n48));
}

}  // namespace

double SinGridRatio(int resolution) {
  const int r = std::clamp(resolution, 0, kSinResolutions - 1);
  return std::pow(10.0, kFinestExponent * kGridSteps[r]);
}

std::vector<float> SinFrequencyPlan(float fmin, float fmax, int resolution) {
  const int step = kGridSteps[std::clamp(resolution, 0, kSinResolutions - 1)];
  // Walks past fmin and steps back once, so the plan starts at the highest grid value at or below
  // fmin; for fmin = 10 the walk stops at n = step and returns to n = 0 (10 Hz), and n never goes
  // below 0.
  long n = 0;
  while (GridValue(n) <= fmin) n += step;
  n = std::max(0L, n - step);
  std::vector<float> plan;
  for (;;) {
    double f = GridValue(n);
    // The value that ends the plan is still stored, so the plan reaches the first value above
    // fmax; the size test stops it at 600 values.
    const bool last = f > fmax || f > kSinPlanCap || plan.size() + 1 >= kSinMaxSteps;
    // A final value past 22388 Hz is replaced by the 22387 Hz cap.
    if (last && f > 22388.0) f = kSinPlanCap;
    plan.push_back(static_cast<float>(f));
    if (last) break;
    n += step;
  }
  return plan;
}

TSinStep SinStepFor(float f) {
  const double e = static_cast<double>(kSinSampleRate) / f;
  int k = 1;
  double g = e;
  // Below 240 Hz one period already exceeds 200 samples; otherwise periods are added until they
  // do, e.g. 1000 Hz: 48 samples per period, k = 5, g = 240, so Length 480 and Periods 10.
  if (e <= 200.0) {
    while (g <= 200.0) {
      g += e;
      ++k;
    }
  }
  // Rounding to whole samples makes the played frequency 48000 x k / m, which SamplesPerPeriod
  // records.
  const int m = static_cast<int>(std::nearbyint(g));
  TSinStep s;
  s.Freq = f;
  s.SamplesPerPeriod = static_cast<float>(static_cast<double>(m) / k);
  s.Length = 2 * m;
  s.Periods = 2 * k;
  return s;
}

TSinStepTable SinStepTableFor(std::span<const float> plan) {
  TSinStepTable t;
  const int n = static_cast<int>(std::min<std::size_t>(plan.size(), kSinMaxSteps));
  for (int j = 0; j < n; ++j) {
    // Record 0 takes the plan's highest frequency.
    t.Steps[j] = SinStepFor(plan[n - 1 - j]);
    t.TotalLength += t.Steps[j].Length;
  }
  t.Count = n;
  return t;
}

std::vector<std::size_t> SinStepOffsets(const TSinStepTable& t) {
  std::vector<std::size_t> at(static_cast<std::size_t>(std::clamp(t.Count, 0, kSinMaxSteps)));
  std::size_t pos = 0;
  for (std::size_t j = 0; j < at.size(); ++j) {
    at[j] = pos;
    pos += static_cast<std::size_t>(std::max(0, t.Steps[j].Length));
  }
  return at;
}

bool SinStepTableValid(const TSinStepTable& t) {
  if (t.Count < 1 || t.Count > kSinMaxSteps) return false;
  std::int64_t total = 0;
  for (int j = 0; j < t.Count; ++j) {
    const TSinStep& s = t.Steps[j];
    // The longest step is two periods of 10 Hz; a step holds at least two periods.
    if (!(s.Freq > 0.0f && s.Freq <= 24000.0f) || s.Length < 2 || s.Length > 2 * 4800 + 2 ||
        s.Periods < 2 || s.Periods > s.Length / 2 || s.Range < -4 || s.Range > 4)
      return false;
    if (j > 0 && !(s.Freq < t.Steps[j - 1].Freq)) return false;
    total += s.Length;
  }
  return total == t.TotalLength;
}

const std::array<float, kSinTableEntries>& SinTable() {
  static const std::array<float, kSinTableEntries> table = [] {
    std::array<float, kSinTableEntries> t{};
    for (int i = 0; i < kSinTableEntries; ++i)
      t[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSinTableEntries));
    return t;
  }();
  return table;
}

void SinStepSamples(const TSinStep& step, float amplitude, std::int16_t* out) {
  const auto& table = SinTable();
  const int k = step.Periods / 2, m = step.Length / 2;
  const double a = static_cast<double>(amplitude) * 32767.0;
  for (int n = 0; n < step.Length; ++n) {
    // The index advances k periods every m samples, so the Length = 2m samples hold 2k whole
    // periods; out needs room for Length samples.
    const double v = std::nearbyint(table[SinTableIndex(std::int64_t{n} * k, m)] * a);
    out[n] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
}

std::vector<std::int16_t> SinStimulus(const TSinStepTable& t, float amplitude) {
  std::vector<std::int16_t> s(
      static_cast<std::size_t>(std::max(0, t.TotalLength)) + kSinStimulusTail, 0);
  const auto at = SinStepOffsets(t);
  for (std::size_t j = 0; j < at.size(); ++j) SinStepSamples(t.Steps[j], amplitude, &s[at[j]]);
  return s;
}

int SinRepeats(int length) {
  int a = 4;
  while (a * length < 9600) ++a;
  return a;
}

std::size_t SinStepPlayLength(int length) {
  return SinBurstPlayLength(length, SinRepeats(length));
}

std::size_t SinBurstPlayLength(int length, int repeats) {
  return std::max<std::size_t>(static_cast<std::size_t>(repeats) * static_cast<std::size_t>(length),
                               12000);
}

}  // namespace vorn
