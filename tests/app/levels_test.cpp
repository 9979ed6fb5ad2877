/*
 * Checks the level helpers: output-level steps clamp to the -90 to 12 dB range, and input-range
 * steps clamp to -4 to 4. Output text has one decimal, and the range text is ten times the index
 * in dBV.
 */
#include "app/levels.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(Levels, OutputLevelStepsStayWithinTheirLimits) {
  struct Case {
    float level, delta, expected;
  };
  // 11.5 + 1 stops at 12, and -89.95 - 0.1 stops at -90; steps inside the range, such as -3 - 1 =
  // -4, pass unchanged.
  for (const Case& c :
       {Case{12.0f, 1.0f, 12.0f}, Case{11.5f, 1.0f, 12.0f}, Case{-89.95f, -0.1f, -90.0f},
        Case{-90.0f, -1.0f, -90.0f}, Case{0.0f, 0.1f, 0.1f}, Case{-3.0f, -1.0f, -4.0f}}) {
    EXPECT_FLOAT_EQ(StepOutputLevel(c.level, c.delta), c.expected) << c.level << " " << c.delta;
  }
}

TEST(Levels, InputRangeStepsStayWithinMinusFourToFour) {
  EXPECT_EQ(StepInputRange(-4, -1), -4);
  EXPECT_EQ(StepInputRange(4, 1), 4);
  EXPECT_EQ(StepInputRange(0, -1), -1);
  EXPECT_EQ(StepInputRange(3, 1), 4);
}

TEST(Levels, TextsShowOneDecimalAndTheFullScaleInDbv) {
  EXPECT_EQ(OutputLevelText(12.0f), "12.0 dB");
  EXPECT_EQ(OutputLevelText(-89.9f), "-89.9 dB");
  EXPECT_EQ(OutputLevelText(0.0f), "0.0 dB");
  EXPECT_EQ(InputRangeText(-4), "-40 dBV");
  EXPECT_EQ(InputRangeText(0), "0 dBV");
  EXPECT_EQ(InputRangeText(3), "30 dBV");
}

}  // namespace
}  // namespace vorn
