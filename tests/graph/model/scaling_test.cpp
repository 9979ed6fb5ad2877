/*
 * Tests the pure helpers the graphs draw with: log and linear maps between points, values and
 * pixels, round steps and step/span tables for zooming and scaling, frequency labels, decimal
 * counts, a dark-colour test and saturating rounding. Each case is a worked number checked against
 * the expected result.
 */
#include "graph/model/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace {

TEST(Scaling, PixelAndPointFormulasInvertEachOther) {
  // Point i of a 20..20k curve sits at the pixel LogPixel gives for its own x.
  const float x = LogPointX(2048, 20000.0f, 20.0f, 1024);
  EXPECT_NEAR(x, std::sqrt(20.0f * 20000.0f), 0.01f);
  EXPECT_NEAR(LogPixel(2048.0f, 20000.0f, 20.0f, x), 1024.0f, 0.01f);
  // The scaled form takes the width divided by log(1000) worked out ahead of time.
  EXPECT_NEAR(LogPixelScaled(2048.0f / std::log(1000.0f), 20.0f, x), 1024.0f, 0.01f);
  // The per-point ratio raised to the 2048th power gives the full 1000:1 span.
  EXPECT_NEAR(std::pow(LogStepRatio(2048, 20000.0f, 20.0f), 2048.0f), 1000.0f, 0.05f);
  // Linear: 512/2048 of 0..100 is 25, and 25 on 0..100 across 400 pixels is pixel 100.
  EXPECT_FLOAT_EQ(LinPointX(2048, 100.0f, 0.0f, 512), 25.0f);
  EXPECT_FLOAT_EQ(LinPixel(400.0f, 100.0f, 0.0f, 25.0f), 100.0f);
}

TEST(Scaling, RoundSteps) {
  struct Case {
    float x, down, up;
  };
  // Values round to the leading digit times a power of ten; a value already on a step goes down to
  // the step below and stays put going up, so 200 gives 100 and 200.
  for (const Case& c :
       {Case{234, 200, 300}, Case{200, 100, 200}, Case{1000, 900, 1000}, Case{300, 200, 300},
        Case{12000, 10000, 20000}, Case{20, 10, 20}, Case{1.5f, 1, 2}}) {
    EXPECT_FLOAT_EQ(RoundDownStep(c.x), c.down) << c.x;
    EXPECT_FLOAT_EQ(RoundUpStep(c.x), c.up) << c.x;
  }
}

TEST(Scaling, FormatFrequency) {
  EXPECT_EQ(FormatFrequency(315), "315");
  EXPECT_EQ(FormatFrequency(20), "20");
  EXPECT_EQ(FormatFrequency(999), "999");
  EXPECT_EQ(FormatFrequency(1000), "1k");
  EXPECT_EQ(FormatFrequency(2500), "2.5k");
  EXPECT_EQ(FormatFrequency(10000), "10k");
  EXPECT_EQ(FormatFrequency(20000), "20k");
  EXPECT_EQ(FormatFrequency(22050), "22.05k");
}

TEST(Scaling, StepAndSpanTables) {
  // Steps follow 1-2-5: above 1 comes 2, below 1 comes 0.5, and 0.3 goes up to 0.5. The table ends
  // at 0.0001 and 20000, which hold, and 1e9 falls to 20000.
  EXPECT_FLOAT_EQ(NextStep125(20000), 20000);
  EXPECT_FLOAT_EQ(NextStep125(1), 2);
  EXPECT_FLOAT_EQ(NextStep125(0.3f), 0.5f);
  EXPECT_FLOAT_EQ(PrevStep125(1), 0.5f);
  EXPECT_FLOAT_EQ(PrevStep125(0.0001f), 0.0001f);
  EXPECT_FLOAT_EQ(PrevStep125(1e9f), 20000);
  // Span table: from 100 the next span is 150 and the previous is 50; 7 lies between 5 and 10; 5
  // and 10000 are the ends.
  EXPECT_FLOAT_EQ(PrevSpan(5), 5);
  EXPECT_FLOAT_EQ(NextSpan(10000), 10000);
  EXPECT_FLOAT_EQ(NextSpan(7), 10);
  EXPECT_FLOAT_EQ(PrevSpan(7), 5);
  EXPECT_FLOAT_EQ(PrevSpan(100), 50);
  EXPECT_FLOAT_EQ(NextSpan(100), 150);
  EXPECT_FLOAT_EQ(NextSpan(25), 50);
}

TEST(Scaling, Decimals) {
  // Zero, tiny values and values near 1 take 2 decimals, 100 and above take 0, and small values
  // take more: 0.001 takes 5 and 0.00001 takes 7.
  EXPECT_EQ(DecimalsFor(0), 2);
  EXPECT_EQ(DecimalsFor(0.0000001f), 2);
  EXPECT_EQ(DecimalsFor(1), 2);
  EXPECT_EQ(DecimalsFor(-0.5f), 2);
  EXPECT_EQ(DecimalsFor(0.001f), 5);
  EXPECT_EQ(DecimalsFor(100), 0);
  EXPECT_EQ(DecimalsFor(20000), 0);
  EXPECT_EQ(DecimalsFor(0.00001f), 7);
}

// Scale labels: rounded(1/division + 1) decimals, 3 when that comes to 4 or more.
TEST(Scaling, ScaleLabelDecimals) {
  const struct {
    float division;
    int decimals;
  } cases[] = {
      {10.0f, 1},
      {72.0f, 1},
      {2.0f, 2},  // 1.5 rounds to even
      {1.0f, 2},
      {0.6f, 3},
      {0.45f, 3},
      // Between 1/3 and 0.4, 1/division + 1 lies between 3.5 and 4: it rounds to 4, so 3.
      {0.39f, 3},
      {0.36f, 3},
      {0.4f, 3},  // 3.5 rounds to even 4
      {0.34f, 3},
      {0.2f, 3},
      {0.05f, 3},
  };
  // Worked: division 10 gives 1.1, hence 1; division 0.6 gives 2.67, hence 3.
  for (const auto& c : cases) EXPECT_EQ(ScaleLabelDecimals(c.division), c.decimals) << c.division;
}

TEST(Scaling, IsDarkColor) {
  EXPECT_FALSE(IsDarkColor(0xFF0000));  // pure blue: 127.5 rounds to 128
  EXPECT_TRUE(IsDarkColor(0x800000));   // navy
  EXPECT_TRUE(IsDarkColor(0x000000));
  EXPECT_FALSE(IsDarkColor(0xFFFFFF));
  EXPECT_TRUE(IsDarkColor(0x0000EE));   // red 238: 119 stays dark
  EXPECT_FALSE(IsDarkColor(0x0000F0));  // red 240: 120 is not
}

TEST(Scaling, RoundToIntTiesToEvenAndHoldsTheExtremes) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float x;
    int want;
  } cases[] = {{0.5f, 0},         {1.5f, 2},           {2.5f, 2},
               {-0.5f, 0},        {-1.5f, -2},         {2.4999f, 2},
               {-7.6f, -8},       {3e9f, 2000000000},  {-3e9f, -2000000000},
               {inf, 2000000000}, {-inf, -2000000000}, {std::nanf(""), -2000000000}};
  // Ties go to even, results are held to ±2000000000, infinities go to those ends, and NaN goes to
  // the lower one.
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.want) << c.x;
}

}  // namespace
}  // namespace vorn
