/*
 * Exercises Resample, which maps a curve given at points xs, ys onto target abscissas in one of
 * several modes (linear, log-linear, nearest, log-nearest, spline) and writes the results into a
 * target array. The tests trace exact values inside, at and beyond the ends of the curve, and
 * cover unknown modes and curves of one or two points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/complex.h"

namespace vorn {
namespace {

// The targets start at `fill`, so a target that Resample leaves alone keeps -999.
std::vector<float> Sample(const std::vector<float>& xs, const std::vector<float>& ys, int mode,
                          const std::vector<float>& xt, float fill = -999) {
  std::vector<float> yt(xt.size(), fill);
  Resample(static_cast<int>(xs.size()), xs.data(), ys.data(), mode, static_cast<int>(xt.size()),
           xt.data(), yt.data());
  return yt;
}

TEST(ResampleTest, LinearInsideAndExtrapolated) {
  const std::vector<float> xs{0, 1, 2, 4}, ys{0, 10, 20, 0};
  // Beyond the ends the end segments continue: -1 follows slope 10 to -10, and 5 follows the last
  // segment's slope -10 to -10.
  const auto yt = Sample(xs, ys, kResampleLinear, {-1, 0.5f, 1, 3, 4, 5});
  const float expected[] = {-10, 5, 10, 10, 0, -10};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(yt[k], expected[k]) << k;
}

TEST(ResampleTest, LogLinearIsLinearInLogX) {
  // In log10 x the points are (1, 0) and (3, 2), so y = log10 x - 1, giving -1, 1 and 3.
  const auto yt = Sample({10, 1000}, {0, 2}, kResampleLogLinear, {1, 100, 10000});
  EXPECT_NEAR(yt[0], -1, 1e-5);
  EXPECT_NEAR(yt[1], 1, 1e-5);
  EXPECT_NEAR(yt[2], 3, 1e-5);
}

TEST(ResampleTest, NearestTakesLowerPointAtTheMidpoint) {
  const std::vector<float> xs{0, 1, 2}, ys{5, 7, 9};
  const auto yt = Sample(xs, ys, kResampleNearest, {0.25f, 0.5f, 0.5001f, 1.5f, 1.75f, 3});
  const float expected[] = {5, 5, 7, 7, 9, 9};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(yt[k], expected[k]) << k;
  // The split lies at the geometric midpoint 10, so 9.9 takes 1 and 10.1 takes 2.
  const auto lt = Sample({1, 100}, {1, 2}, kResampleLogNearest, {9.9f, 10.1f, 60});
  EXPECT_EQ(lt[0], 1);
  EXPECT_EQ(lt[1], 2);
  EXPECT_EQ(lt[2], 2);
}

TEST(ResampleTest, SplineReproducesLinesAndFollowsSmoothCurves) {
  // End slopes follow the end chords, so a straight line stays straight, also beyond
  // either end.
  const std::vector<float> xs{0, 0.5f, 2, 3, 7}, ys{1, 2.5f, 7, 10, 22};
  // Unevenly spaced points on y = 3x + 1.
  const auto yt = Sample(xs, ys, kResampleSpline, {-1, 0.25f, 1, 5, 9});
  const float xq[] = {-1, 0.25f, 1, 5, 9};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(yt[k], 3 * xq[k] + 1, 1e-4) << k;

  const double pi = std::acos(-1.0);
  std::vector<float> sx, sy, tx;
  for (int i = 0; i <= 20; ++i) {
    sx.push_back(static_cast<float>(i * pi / 20));
    sy.push_back(static_cast<float>(std::sin(i * pi / 20)));
  }
  for (int k = 0; k < 100; ++k) tx.push_back(static_cast<float>((k + 0.5) * pi / 100));
  const auto st = Sample(sx, sy, kResampleSpline, tx);
  for (int k = 0; k < 100; ++k) ASSERT_NEAR(st[k], std::sin(tx[k]), 2e-4) << k;
  // Beyond the last point the last segment continues without a jump.
  const auto edge = Sample(sx, sy, kResampleSpline, {sx.back(), sx.back() + 1e-3f});
  EXPECT_NEAR(edge[0], sy.back(), 1e-5);
  EXPECT_NEAR(edge[1], edge[0], 2e-3);
}

TEST(ResampleTest, UnknownModeLeavesTargetsAndShortCurvesAreSafe) {
  const auto yt = Sample({0, 1}, {1, 2}, 9, {0.5f});
  EXPECT_EQ(yt[0], -999);
  // A single point gives a constant, and two points give their line extended both ways: 1 gives 2,
  // and 3 gives 6.
  const auto one = Sample({3}, {4}, kResampleSpline, {0, 10});
  EXPECT_EQ(one[0], 4);
  EXPECT_EQ(one[1], 4);
  const auto two = Sample({0, 2}, {0, 4}, kResampleSpline, {1, 3});
  EXPECT_NEAR(two[0], 2, 1e-6);
  EXPECT_NEAR(two[1], 6, 1e-6);
}

}  // namespace
}  // namespace vorn
