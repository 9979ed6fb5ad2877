#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/mls_sequence.h"
#include "mls/mls_excitation.h"

namespace vorn {
namespace {

class SequenceOrder : public ::testing::TestWithParam<int> {};

// The register must come back to its start state after exactly 2^n - 1 steps and never
// before, which is what makes the sequence maximal.
TEST_P(SequenceOrder, RegisterHasFullPeriod) {
  const int order = GetParam();
  const MlsTaps t = MlsTapsFor(order);
  const std::uint32_t start = MlsStartState(order);
  const std::uint32_t period = (1u << order) - 1;
  std::uint32_t r = start;
  std::uint32_t steps = 0;
  do {
    r = MlsStep(r, order, t);
    ++steps;
  } while (r != start && steps <= period);
  EXPECT_EQ(steps, period);
}

TEST_P(SequenceOrder, ChipsAreBalancedAndStartPositive) {
  const int order = GetParam();
  const int n = 1 << order;
  std::vector<std::int16_t> buf(n - 1);
  GenerateSequence(n, buf, 1);
  EXPECT_EQ(buf[0], 17110);
  long sum = 0;
  for (std::int16_t v : buf) {
    ASSERT_TRUE(v == 17110 || v == -17110);
    sum += v;
  }
  // One more -1 chip than +1 chips.
  EXPECT_EQ(sum, -17110);
}

INSTANTIATE_TEST_SUITE_P(Orders12To17, SequenceOrder, ::testing::Range(12, 18));

TEST(Excitation, StartAmplitudeFactorGivesPlusMinus13260AtFullRate) {
  std::vector<std::int16_t> buf(4095);
  GenerateSequence(4096, buf, 1);
  ConditionExcitation(buf, 1, kStartAmplitudeFactor);
  for (std::int16_t v : buf) ASSERT_TRUE(v == 13260 || v == -13260) << v;
}

TEST(Excitation, HeldChipsAndDecimatedLengthAt8kHz) {
  const int b = 6;
  std::vector<std::int16_t> buf(4095 * b, 7);
  GenerateSequence(4096, buf, b);
  ASSERT_EQ(buf.size(), 24570u);
  for (int i = 0; i < 4095; ++i)
    for (int k = 1; k < b; ++k) ASSERT_EQ(buf[i * b + k], buf[i * b]);
  std::vector<std::int16_t> chips(4095);
  GenerateSequence(4096, chips, 1);
  // Decimation keeps one sample per chip. The low-pass output leads its input by 10 board
  // samples, so sample i lies in chip i + 1, whose sign mostly survives the filter.
  std::vector<std::int16_t> cap = buf;
  DecimateCapture(4096, cap, b);
  int agree = 0;
  for (int i = 0; i < 4095; ++i) agree += (cap[i] > 0) == (chips[(i + 1) % 4095] > 0);
  EXPECT_GT(agree, 3000);
}

TEST(Excitation, ConditioningIsPeriodicAtTheWrap) {
  // Filtering two periods in a row must give the same second period as the periodic
  // conditioning of one period, in the first 11 samples as everywhere else.
  const int b = 2, L = 4095 * b;
  std::vector<std::int16_t> one(L);
  GenerateSequence(4096, one, b);
  std::vector<std::int16_t> two(2 * L);
  std::copy(one.begin(), one.end(), two.begin());
  std::copy(one.begin(), one.end(), two.begin() + L);
  ConditionExcitation(one, b, 1.0f);
  ConditionExcitation(two, b, 1.0f);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(one[i], two[L + i], 1) << i;
  EXPECT_EQ(one[500], two[L + 500]);
  // The low-pass really filters: the held chips no longer jump in one sample.
  int full_jumps = 0;
  for (int i = 1; i < L; ++i) full_jumps += std::abs(one[i] - one[i - 1]) > 30000;
  EXPECT_EQ(full_jumps, 0);
}

TEST(Excitation, ImpulseStimulusIsOnePulse) {
  std::vector<std::int16_t> buf(8190, 123);
  ImpulseStimulus(buf);
  EXPECT_EQ(buf[0], 18431);
  for (std::size_t i = 1; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0);
}

TEST(Sizes, OnlyPowersOfTwoFrom4kTo128k) {
  EXPECT_EQ(MlsOrder(4096), 12);
  EXPECT_EQ(MlsOrder(131072), 17);
  EXPECT_EQ(MlsOrder(2048), 0);
  EXPECT_EQ(MlsOrder(262144), 0);
  EXPECT_EQ(MlsOrder(5000), 0);
}

}  // namespace
}  // namespace vorn
