// Backward integration with the noise taken out: an exponential decay buried in white
// noise of known level gives back its decay rate, its truncation point where the decay
// meets the noise, and parameters only where the decay range allows them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "room/decay_analysis.h"
#include "room/room_parameters.h"

namespace vorn {
namespace {

constexpr double kRate = 48000;

// Noise with an energy envelope falling 60 dB in t60, over a steady noise floor
// `floor_db` below the decay's start, `seconds` long.
std::vector<float> NoisyDecay(double t60, double floor_db, double seconds) {
  std::mt19937 rng(7);
  std::normal_distribution<double> normal;
  const auto n = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> x(n);
  const double floor = std::pow(10.0, floor_db / 20.0);
  for (std::size_t k = 0; k < n; ++k) {
    const double envelope = std::pow(10.0, -3.0 * static_cast<double>(k) / (t60 * kRate));
    x[k] = static_cast<float>(envelope * normal(rng) + floor * normal(rng));
  }
  return x;
}

std::vector<double> Squared(const std::vector<float>& x) {
  std::vector<double> e(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) e[k] = static_cast<double>(x[k]) * x[k];
  return e;
}

TEST(DecayAnalysis, FindsTheNoiseAndWhereTheDecayMeetsIt) {
  struct Case {
    double t60, floor_db;
  };
  for (const Case c : {Case{0.5, -40}, Case{1.0, -50}, Case{2.0, -60}}) {
    SCOPED_TRACE(testing::Message() << "t60 " << c.t60 << ", floor " << c.floor_db);
    const std::vector<double> e = Squared(NoisyDecay(c.t60, c.floor_db, 3 * c.t60));
    const DecayFit fit = FitDecay(e, kRate);
    ASSERT_TRUE(fit.found);
    EXPECT_NEAR(10 * std::log10(fit.noise), c.floor_db, 0.5);
    // The decay reaches the floor after -floor_db / 60 reverberation times.
    EXPECT_NEAR(static_cast<double>(fit.crossing) / kRate, -c.floor_db / 60.0 * c.t60,
                0.05 * c.t60);
    EXPECT_NEAR(fit.slope_db_per_s, -60.0 / c.t60, 0.05 * 60.0 / c.t60);
    // The truncated and corrected integral falls at the decay's own rate throughout;
    // the plain one bends off into the noise.
    const std::vector<double> s = BackwardIntegral(e, fit, kRate);
    const double bottom = c.floor_db + 15;
    EXPECT_NEAR(DecayTime(s, kRate, -5, bottom), c.t60, 0.03 * c.t60);
    const std::vector<double> plain = BackwardIntegral(e, DecayFit{}, kRate);
    EXPECT_GT(DecayTime(plain, kRate, -5, bottom), 1.1 * c.t60);
  }
}

TEST(DecayAnalysis, AFigureNeedsItsRangeTenDecibelsAboveTheNoise) {
  // Floors at -30, -40 and -50 dB: EDT (to -10 dB) needs 20 dB, T20 (to -25 dB) 35 dB and
  // T30 (to -35 dB) 45 dB of decay before the noise.
  struct Case {
    double floor_db;
    bool edt, t20, t30;
  };
  for (const Case c :
       {Case{-30, true, false, false}, Case{-40, true, true, false}, Case{-50, true, true, true}}) {
    const RoomParameters p = ComputeRoomParameters(NoisyDecay(1.0, c.floor_db, 3.0), kRate);
    const RoomBand& lin = p.bands.back();
    SCOPED_TRACE(testing::Message() << "floor " << c.floor_db << ": range " << lin.decay_range_db);
    EXPECT_EQ(lin.edt.has_value(), c.edt);
    EXPECT_EQ(lin.t20.has_value(), c.t20);
    EXPECT_EQ(lin.t30.has_value(), c.t30);
    if (lin.t20) {
      EXPECT_NEAR(*lin.t20, 1.0, 0.03);
    }
    if (lin.t30) {
      EXPECT_NEAR(*lin.t30, 1.0, 0.03);
    }
  }
}

TEST(DecayAnalysis, NothingToDecayGivesNoFigures) {
  // Silence: nothing anywhere.
  for (const RoomBand& b : ComputeRoomParameters(std::vector<float>(48000, 0.0f), kRate).bands) {
    EXPECT_FALSE(b.edt || b.t20 || b.t30 || b.c50 || b.c80 || b.d50 || b.ts) << b.label;
  }
  // A lone impulse over the whole band: no decay, no late energy, all of it early.
  std::vector<float> v(48000, 0.0f);
  v[100] = 1.0f;
  const RoomParameters p = ComputeRoomParameters(v, kRate);
  EXPECT_EQ(p.onset, 100u);
  const RoomBand& lin = p.bands.back();
  EXPECT_FALSE(lin.edt || lin.t20 || lin.t30 || lin.c50 || lin.c80);
  ASSERT_TRUE(lin.d50 && lin.ts);
  EXPECT_EQ(*lin.d50, 1.0);
  EXPECT_EQ(*lin.ts, 0.0);
}

}  // namespace
}  // namespace vorn
