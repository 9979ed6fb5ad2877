#include "core/complex.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

TEST(ComplexTest, Arithmetic) {
  const TComplex a{3, -2}, b{-1, 4};
  const TComplex s = CAdd(a, b), d = CSub(a, b), p = CMul(a, b), q = CDiv(a, b);
  EXPECT_EQ(s.Re, 2);
  EXPECT_EQ(s.Im, 2);
  EXPECT_EQ(d.Re, 4);
  EXPECT_EQ(d.Im, -6);
  // (3 - 2i)(-1 + 4i) = -3 + 12i + 2i + 8 = 5 + 14i
  EXPECT_EQ(p.Re, 5);
  EXPECT_EQ(p.Im, 14);
  // (3 - 2i)/(-1 + 4i) = (3 - 2i)(-1 - 4i)/17 = (-11 - 10i)/17
  EXPECT_FLOAT_EQ(q.Re, -11.0f / 17);
  EXPECT_FLOAT_EQ(q.Im, -10.0f / 17);
  EXPECT_EQ(CAbs({3, 4}), 5);
}

TEST(ComplexTest, PhaseRules) {
  struct Case {
    TComplex a;
    float expected;
  };
  const Case cases[] = {
      {{1, 0}, 0},
      {{-1, 0}, -180},
      {{0, 1}, 90},
      {{0, -1}, -90},
      {{1, 1}, 45},
      {{-1, 1}, 135},
      {{-1, -1}, -135},
      {{0, 0}, 0},
      {{-1, -0.0f}, -180},
      // A real part just below zero, as a transform leaves at a quarter-rate bin of a pure
      // delay: still on the axis, not a turn away from it.
      {{-6.27e-21f, -0.25f}, -90},
      {{-6.27e-21f, 0.25f}, 90},
  };
  for (const Case& c : cases) EXPECT_NEAR(CPhase(c.a), c.expected, 1e-4) << c.a.Re << "," << c.a.Im;
  // Just above the negative real axis the phase is just below +180.
  const float p = CPhase({-1, 0.001f});
  EXPECT_LT(p, 180.0f);
  EXPECT_GT(p, 179.9f);
}

TEST(ComplexTest, PhaseNearMovesByWholeTurns) {
  struct Case {
    float phase, ref, expected;
  };
  const Case cases[] = {
      {-170, 350, 190}, {170, -350, -190},  {20, 10, 20},
      {-170, 710, 550}, {0, 1080.5f, 1080}, {179, -181, -181},
  };
  for (const Case& c : cases) {
    const TComplex a = PolarToRect(2, c.phase);
    EXPECT_NEAR(CPhaseNear(a, c.ref), c.expected, 1e-3) << c.phase << " near " << c.ref;
  }
}

TEST(ComplexTest, WrapPhase) {
  struct Case {
    float x, expected;
  };
  const Case cases[] = {{190, -170}, {-180, -180},    {180, 180},   {540, 180},      {-190, 170},
                        {0, 0},      {359.5f, -0.5f}, {-540, -180}, {720.25f, 0.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapPhase(c.x), c.expected) << c.x;
}

TEST(ComplexTest, PolarRoundTrip) {
  const TComplex a = PolarToRect(2, 30);
  EXPECT_NEAR(a.Re, std::sqrt(3.0), 1e-6);
  EXPECT_NEAR(a.Im, 1.0, 1e-6);
  const TPolar p = RectToPolar(a);
  EXPECT_NEAR(p.Mag, 2, 1e-6);
  EXPECT_NEAR(p.Phase, 30, 1e-4);
}

TEST(ComplexTest, ScalarHelpers) {
  EXPECT_EQ(Log2Round(4096), 12);
  EXPECT_EQ(Log2Round(16), 4);
  EXPECT_EQ(Log2Round(131072), 17);
  EXPECT_EQ(Log2Round(1), 0);
  EXPECT_EQ(Log2Round(0), 0);
  EXPECT_FLOAT_EQ(PowerF(2, 10), 1024);
  EXPECT_FLOAT_EQ(PowerF(10, 0.5f), std::sqrt(10.0f));
  EXPECT_FLOAT_EQ(Log10F(1000), 3);
  EXPECT_NEAR(Log10F(LogFloor), -18, 1e-5);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(LogFloor), 0x219392EFu);
}

}  // namespace
}  // namespace vorn
