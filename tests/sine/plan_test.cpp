// The frequency plan, the step lengths, the stimulus and the stepped playing lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sine/sine_plan.h"

namespace vorn {
namespace {

TEST(SinPlan, ThirdOctaveFrom20To20kStartsBelowAndEndsCapped) {
  const auto plan = SinFrequencyPlan(20.0f, 20000.0f, 0);
  ASSERT_GE(plan.size(), 2u);
  EXPECT_NEAR(plan.front(), 10.0 * std::pow(10.0, 0.3), 1e-4);           // 19.95 Hz
  EXPECT_FLOAT_EQ(plan.back(), 22387.0f);                                // 25118.9 capped
  EXPECT_NEAR(plan[plan.size() - 2], 10.0 * std::pow(10.0, 3.3), 0.01);  // 19952.6 < 20000
  for (std::size_t i = 1; i + 1 < plan.size(); ++i)
    EXPECT_NEAR(plan[i] / plan[i - 1], std::pow(10.0, 0.1), 1e-5);
}

TEST(SinPlan, EdgesOfEveryResolution) {
  struct Case {
    float fmin, fmax;
    int res;
    float first, last;
    std::size_t count;
  };
  // Counts: grid values from the one at or below fmin to the first above fmax.
  const Case cases[] = {
      {10, 22388, 1, 10.0f, 22387.2f, 68},       // 10^3.35 x 10 = 22387.2 is above 22387
      {10, 22388, 4, 10.0f, 22387.2f, 537},      // the same end on the 1/48 grid
      {10, 1000, 0, 10.0f, 1258.93f, 22},        // 1000 is a grid value: the next one ends
      {100, 1000, 2, 100.0f, 1059.25f, 42},      // fmin on the grid: it starts the plan
      {99.99f, 200, 3, 97.1628f, 205.353f, 27},  // fmin just below a grid value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fmin) + " " + std::to_string(c.res));
    const auto plan = SinFrequencyPlan(c.fmin, c.fmax, c.res);
    EXPECT_NEAR(plan.front(), c.first, c.first * 1e-5);
    EXPECT_NEAR(plan.back(), c.last, c.last * 1e-5);
    EXPECT_EQ(plan.size(), c.count);
    EXPECT_LE(plan.size(), 600u);
    for (std::size_t i = 1; i < plan.size(); ++i) EXPECT_GT(plan[i], plan[i - 1]);
  }
}

TEST(SinPlan, FinerGridsHoldTheCoarserValuesExactly) {
  const auto third = SinFrequencyPlan(10, 22388, 0);
  const auto fine = SinFrequencyPlan(10, 22388, 4);
  for (std::size_t i = 0; i + 1 < third.size(); ++i) EXPECT_FLOAT_EQ(third[i], fine[16 * i]);
}

TEST(SinSteps, LengthsFromThePeriod) {
  struct Case {
    float f;
    int m, k;
  };
  const Case cases[] = {
      {1000.0f, 240, 5},    // 48 samples per period: 5 periods are the first sum above 200
      {100.0f, 480, 1},     // 480 > 200: one period
      {240.0f, 400, 2},     // 200 exactly is not above 200
      {10.0f, 4800, 1},     // the longest step
      {22387.0f, 202, 94},  // 2.144 samples per period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    const TSinStep s = SinStepFor(c.f);
    EXPECT_EQ(s.Length, 2 * c.m);
    EXPECT_EQ(s.Periods, 2 * c.k);
    EXPECT_FLOAT_EQ(s.SamplesPerPeriod, static_cast<float>(c.m) / c.k);
    EXPECT_FLOAT_EQ(s.Freq, c.f);
  }
}

TEST(SinSteps, OneKilohertzStepIsPlayedTwentyTimesForAtLeast12000Samples) {
  const TSinStep s = SinStepFor(1000.0f);
  EXPECT_EQ(s.Length, 480);
  EXPECT_EQ(SinRepeats(s.Length), 20);  // 20 x 480 = 9600
  EXPECT_EQ(SinStepPlayLength(s.Length), 12000u);
  // The analysed samples start in the middle of the burst: 480 x trunc(20 / 2).
  EXPECT_EQ(s.Length * (SinRepeats(s.Length) / 2), 4800);
  EXPECT_EQ(SinRepeats(9600), 4);  // long steps still play four times
  EXPECT_EQ(SinStepPlayLength(9600), 38400u);
}

TEST(SinSteps, TableRunsFromTheHighestFrequencyWithTheTotalLength) {
  const auto plan = SinFrequencyPlan(20, 20000, 0);
  const TSinStepTable t = SinStepTableFor(plan);
  ASSERT_EQ(t.Count, static_cast<int>(plan.size()));
  EXPECT_FLOAT_EQ(t.Steps[0].Freq, plan.back());
  EXPECT_FLOAT_EQ(t.Steps[t.Count - 1].Freq, plan.front());
  std::int64_t total = 0;
  for (int j = 0; j < t.Count; ++j) total += t.Steps[j].Length;
  EXPECT_EQ(t.TotalLength, total);
  EXPECT_TRUE(SinStepTableValid(t));
  EXPECT_EQ(t.Steps[t.Count].Freq, 0.0f);
}

TEST(SinStimulus, WholePeriodsOfTheTableSineThenSilence) {
  const TSinStepTable t = SinStepTableFor(SinFrequencyPlan(900, 1900, 0));
  const float a = 0.775f;
  const auto s = SinStimulus(t, a);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(t.TotalLength) + 16384u);
  const auto at = SinStepOffsets(t);
  for (int j = 0; j < t.Count; ++j) {
    const TSinStep& st = t.Steps[j];
    const double per = st.SamplesPerPeriod;
    for (int n = 0; n < st.Length; ++n) {
      const double want = std::sin(2 * std::numbers::pi * n / per) * a * 32767.0;
      // The table's nearest entry is at most half an entry off in phase.
      ASSERT_NEAR(s[at[j] + n], want, a * 32767.0 * std::numbers::pi / 16384 + 0.5);
    }
    EXPECT_EQ(s[at[j]], 0);
  }
  for (std::size_t i = static_cast<std::size_t>(t.TotalLength); i < s.size(); ++i)
    ASSERT_EQ(s[i], 0);
}

TEST(SinStimulus, TableIndexRoundsToNearestWithTiesToEven) {
  EXPECT_EQ(SinTableIndex(1, 4), 4096);
  EXPECT_EQ(SinTableIndex(3, 4), 12288);
  EXPECT_EQ(SinTableIndex(5, 4), 4096);   // whole turns drop
  EXPECT_EQ(SinTableIndex(1, 32768), 0);  // 0.5 -> 0 (even)
  EXPECT_EQ(SinTableIndex(3, 32768), 2);  // 1.5 -> 2 (even)
  EXPECT_EQ(SinTableIndex(5, 3), 10923);  // 27306.67 -> 27307 mod 16384
}

}  // namespace
}  // namespace vorn
