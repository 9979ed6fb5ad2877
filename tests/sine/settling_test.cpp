// When a step's burst has settled: a tone block repeated with a decaying ring on top, and
// the same with noise that no longer shrinks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "sine/sine_plan.h"
#include "sine/sine_settling.h"

namespace vorn {
namespace {

constexpr double kPi = std::numbers::pi;

// The response to `repeats` + 1 blocks of a 100 Hz step (L = 960, 2 periods) at amplitude
// 10000, with a 60 Hz ring of `ring` starting amplitude decaying with `tau` samples, and
// uniform noise of +-`noise`.
std::vector<std::int16_t> Burst(int repeats, double ring, double tau, double noise = 0,
                                unsigned seed = 1) {
  const TSinStep st = SinStepFor(100.0f);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-noise, noise);
  std::vector<std::int16_t> x(static_cast<std::size_t>((repeats + 1) * st.Length));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i);
    const double v = 10000 * std::sin(2 * kPi * t / 480) +
                     ring * std::exp(-t / tau) * std::sin(2 * kPi * 60 * t / 48000) +
                     (noise > 0 ? u(gen) : 0.0);
    x[i] = static_cast<std::int16_t>(std::lround(v));
  }
  return x;
}

TEST(SinSettling, ARingIsSeenUntilItHasDecayedBelowTheTolerance) {
  const TSinStep st = SinStepFor(100.0f);
  ASSERT_EQ(st.Length, 960);
  const int a = SinRepeats(st.Length);  // 10: analysed from block 5, 4800 samples in
  ASSERT_EQ(a, 10);
  struct Case {
    double ring, tau;
    bool settled;
  };
  // The ring's size at the analysed block against 0.05 % of the tone: 5000 e^(-4800 / tau).
  const Case cases[] = {{0, 1000, true},
                        {5000, 400, true},  // 3e-2: far below
                        {5000, 1000, false},
                        {5000, 3000, false},  // 41, 1010
                        {100, 1000, true}};   // 0.8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tau);
    const auto x = Burst(a, c.ring, c.tau);
    const SinSettleCheck check = CheckSinSettled(x, st.Length, st.Periods, a);
    EXPECT_EQ(check.Settled(), c.settled) << check.change << " " << check.allowed;
    if (c.ring == 0) {
      EXPECT_EQ(check.change, 0.0);  // whole periods repeat exactly
    }
  }
}

// A ring makes the burst grow until it has settled, and the next step starts from the wait
// this one needed; noise above the tolerance makes it grow once, not for ever.
TEST(SinSettling, BurstsGrowWhileTheRingDecaysAndStopOnNoise) {
  const TSinStep st = SinStepFor(100.0f);
  for (const bool noisy : {false, true}) {
    SCOPED_TRACE(noisy ? "noise" : "ring");
    SinSettling settling;
    int a = settling.FirstRepeats(st.Length);
    ASSERT_EQ(a, 10);
    int bursts = 0;
    for (;;) {
      ++bursts;
      const auto x =
          noisy ? Burst(a, 0, 1, 3000, static_cast<unsigned>(bursts)) : Burst(a, 5000, 3000);
      const SinSettleCheck check = CheckSinSettled(x, st.Length, st.Periods, a);
      const int next = settling.Next(check, st.Length, a);
      if (next == 0) {
        EXPECT_TRUE(noisy || check.Settled());
        break;
      }
      EXPECT_GT(next, a);
      a = next;
      ASSERT_LT(bursts, 10);
    }
    if (noisy) {
      EXPECT_LE(bursts, 3);
      continue;
    }
    EXPECT_GE(bursts, 2);
    // What is left of the ring at the analysed block is below 0.1 % of the tone, and the
    // burst within its 2 s.
    EXPECT_LT(5000 * std::exp(-st.Length * (a / 2) / 3000.0), 10.0);
    EXPECT_LE(static_cast<std::size_t>(a) * st.Length, kSinMaxBurst);
    EXPECT_GT(settling.DecaySamples(), 0.0);
    EXPECT_GT(settling.FirstRepeats(st.Length), SinRepeats(st.Length));
  }
}

}  // namespace
}  // namespace vorn
