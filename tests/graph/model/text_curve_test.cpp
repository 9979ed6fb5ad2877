#include "graph/model/text_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_support.h"

namespace vorn {
namespace {

std::string Rows(std::initializer_list<std::pair<double, double>> rows) {
  std::string t = "Freq [Hz]       dB              \n";
  for (const auto& [f, v] : rows) t += std::to_string(f) + "\t" + std::to_string(v) + "\n";
  return t;
}

TEST(TextCurve, UnitCodesFromTheHeaderLaterMatchesWin) {
  struct Case {
    const char* header;
    int previous;
    int unit;
  } cases[] = {
      {"Freq dBV", 0, 1},           {"Freq dBSPL Phase", 0, 3}, {"Freq dBu", 5, 2},
      {"Freq dBRel", 0, 4},         {"Freq dB Phase", 0, 8},    {"Freq dBV and dB x", 0, 8},
      {"Freq dBV dBSPL", 0, 3},     {"Freq Ohm", 5, 5},         {"Freq dBV\tPhase", 7, 1},
      {"Freq [Hz] Volts dB", 2, 2},  // "dB" at the end has no blank after it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextCurveUnit(c.header, static_cast<std::uint8_t>(c.previous)), c.unit) << c.header;
  }
}

TEST(TextCurve, AscendingCurveBecomesALogSpacedRecord) {
  // 0 dB at 100 Hz to 20 dB at 10 kHz: linear in log frequency, exact under interpolation.
  const auto r = ParseTextCurve(Rows({{100, 0}, {1000, 10}, {10000, 20}}), 1);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->FirstX, 100.0f);
  EXPECT_EQ(r->LastX, 10000.0f);
  EXPECT_EQ(r->Axis, 0);
  EXPECT_EQ(r->XKind, kXLog);
  EXPECT_EQ(r->Offset, 0.0f);
  EXPECT_EQ(r->Shown, 1);
  EXPECT_EQ(r->UnitCode, 8);
  for (int i : {0, 512, 1024, 1500, 2047}) EXPECT_NEAR(r->Points[i], 20.0 * i / 2048.0, 1e-3) << i;
}

TEST(TextCurve, EndingRulesAndRefusedCurves) {
  // A frequency above 22388 ends the reading and is the last frequency.
  auto r = ParseTextCurve(Rows({{100, 1}, {1000, 2}, {30000, 3}, {40000, 4}}), 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->LastX, 30000.0f);
  EXPECT_NEAR(r->Points[2047], 3.0, 0.01);
  // A first line or a last line read at frequency 0 yields no curve.
  EXPECT_FALSE(ParseTextCurve(Rows({{0, 1}, {100, 2}, {1000, 3}}), 0));
  EXPECT_FALSE(ParseTextCurve(Rows({{100, 1}, {1000, 2}, {0, 3}, {2000, 4}}), 0));
  // Descending frequencies, a negative start, no data, only a header, nothing at all.
  EXPECT_FALSE(ParseTextCurve(Rows({{1000, 1}, {100, 2}}), 0));
  EXPECT_FALSE(ParseTextCurve(Rows({{-10, 1}, {100, 2}}), 0));
  EXPECT_FALSE(ParseTextCurve("Freq dBV\n", 0));
  EXPECT_FALSE(ParseTextCurve("", 0));
  EXPECT_FALSE(ParseTextCurve("Freq dBV\nnot a number\n", 0));
  // A line that does not read as two numbers ends the data; what came before counts.
  r = ParseTextCurve("h\n100 1\n1000 2\ntext here\n5000 9\n", 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->LastX, 1000.0f);
  // At most 2048 data lines are read.
  std::string many = "h dBu\n";
  for (int i = 1; i <= 3000; ++i) many += std::to_string(10.0 + i) + " 1.5\r\n";
  r = ParseTextCurve(many, 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->LastX, 2058.0f);
  EXPECT_EQ(r->UnitCode, 2);
  EXPECT_FLOAT_EQ(r->Points[1000], 1.5f);
}

TEST(TextCurve, UnreadableFileGivesNothing) {
  test::TempDir dir;
  EXPECT_FALSE(ReadTextCurve(dir / "missing.txt", 0));
  EXPECT_FALSE(ReadTextCurve(dir.path(), 0));  // a folder
}

}  // namespace
}  // namespace vorn
