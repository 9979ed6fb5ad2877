// A maker's microphone calibration file becomes a correction table that reproduces it.
#include <gtest/gtest.h>

#include <cmath>

#include "interchange/mic_calibration.h"

namespace vorn {
namespace {

TEST(MicCalibration, SmallFileIsTakenPointByPointWithTheSensitivity) {
  const FrdTable cal =
      ParseFrd("\"Sens Factor =-1.5dB, SERNO: 7\"\n20 -2 10\n1000 0 0\n10000 3 -20\n");
  const MicTableText t = ParseMicTable(MicTableTextFromCalibration(cal));
  ASSERT_EQ(t.points, 3u);
  // Record 0 is the loader's 1 Hz bracket.
  EXPECT_FLOAT_EQ(t.table[1].frequency, 20.0f);
  EXPECT_FLOAT_EQ(t.table[1].value1, -3.5f);
  EXPECT_FLOAT_EQ(t.table[1].value2, 10.0f);
  EXPECT_FLOAT_EQ(t.table[3].value1, 1.5f);
}

TEST(MicCalibration, LargeFileIsInterpolatedOntoATableAndStaysTrueToIt) {
  // 600 points of a smooth response from 10 Hz to 24 kHz, beyond what a table holds.
  std::string text = "* maker's file\n";
  auto response = [](double f) { return 2.0 * std::sin(std::log(f)); };
  for (int i = 0; i < 600; ++i) {
    const double f = 10.0 * std::pow(2400.0, i / 599.0);
    text += std::to_string(f) + "\t" + std::to_string(response(f)) + "\n";
  }
  const MicTableText t = ParseMicTable(MicTableTextFromCalibration(ParseFrd(text)));
  EXPECT_FALSE(t.too_many_points);
  ASSERT_EQ(t.points, 96u);
  EXPECT_NEAR(t.table[1].frequency, 10.0, 1e-3);
  EXPECT_LE(t.table[96].frequency, kMicTopFrequency);
  for (std::size_t i = 1; i <= t.points; ++i)
    EXPECT_NEAR(t.table[i].value1, response(t.table[i].frequency), 0.01) << i;
}

TEST(MicCalibration, NothingBelowTheTopFrequencyIsRefused) {
  EXPECT_THROW(MicTableTextFromCalibration(ParseFrd("23000 1\n24000 2\n")), InterchangeError);
}

}  // namespace
}  // namespace vorn
