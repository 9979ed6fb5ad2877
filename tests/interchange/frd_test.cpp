// FRD/ZMA text: what other tools write is read, what cannot be used is refused with its
// line and reason, and what the program writes reads back to the same points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "interchange/frd.h"
#include "test_support.h"

namespace vorn {
namespace {

// One well-formed text in a given style; the name becomes the test's suffix through the lambda
// given to the instantiation.
struct GoodCase {
  const char* name;
  std::string text;
};

class FrdReads : public ::testing::TestWithParam<GoodCase> {};

// Every good text describes the same three points, so one set of expected arrays checks every
// style, and each point carries a phase.
TEST_P(FrdReads, EveryCommentStyleAndSeparatorGivesTheSamePoints) {
  const FrdTable t = ParseFrd(GetParam().text);
  ASSERT_EQ(t.points.size(), 3u);
  const double f[] = {20.0, 1000.0, 20000.0}, v[] = {-1.5, 0.25, -12.0}, p[] = {45.0, -3.5, -170.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(t.points[i].freq, f[i]);
    EXPECT_DOUBLE_EQ(t.points[i].value, v[i]);
    EXPECT_TRUE(t.points[i].has_phase);
    EXPECT_DOUBLE_EQ(t.points[i].phase, p[i]);
  }
}

// The styles cover comment lines opening with *, #, ; or a quote, blank lines, an indented
// comment, commas with and without spaces, tabs with CRLF endings, a leading byte order mark,
// exponent notation (2e4) and a last line without a newline.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrdReads,
    ::testing::Values(
        GoodCase{"blanks", "20 -1.5 45\n1000 0.25 -3.5\n20000 -12 -170\n"},
        GoodCase{"comments",
                 "* made by a tool\n# freq db deg\n; x\n\"quoted\"\n\n20 -1.5 45\n"
                 "1000 0.25 -3.5\n  * indented comment\n20000 -12 -170"},
        GoodCase{"commas", "20,-1.5,45\n1000, 0.25, -3.5\n20000,-12,-170\n"},
        GoodCase{"tabs_crlf", "20\t-1.5\t45\r\n1000\t0.25\t-3.5\r\n20000\t-12\t-170\r\n"},
        GoodCase{"bom", "\xEF\xBB\xBF* header\n20 -1.5 45\n1000 0.25 -3.5\n2e4 -12 -170\n"}),
    [](const auto& p) { return std::string(p.param.name); });

struct BadCase {
  const char* name;
  std::string text;
  // Matched with find, so a message pins both the "line N:" prefix and the wording of the reason.
  std::string message;  // part of the reason
};

class FrdRefuses : public ::testing::TestWithParam<BadCase> {};

// If ParseFrd returns, the test fails; only InterchangeError is caught, so any other exception
// also fails it.
TEST_P(FrdRefuses, WithTheLineAndTheReason) {
  try {
    ParseFrd(GetParam().text);
    FAIL() << "accepted";
  } catch (const InterchangeError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrdRefuses,
    ::testing::Values(
        BadCase{"descending", "* x\n100 1 0\n50 2 0\n", "line 3: frequencies must ascend"},
        BadCase{"repeated", "100 1 0\n100 2 0\n", "line 2: frequencies must ascend"},
        BadCase{"nan", "100 nan 0\n", "line 1: magnitude is not finite"},
        BadCase{"text", "100 1 0\n200 loud 0\n", "line 2: magnitude \"loud\" is not a number"},
        BadCase{"one_column", "100\n", "line 1: expected frequency, magnitude and phase"},
        BadCase{"four_columns", "100 1 2 3\n", "line 1: expected frequency"},
        BadCase{"zero_hz", "0 1 0\n", "line 1: frequency must be above 0 Hz"},
        BadCase{"empty", "", "no data lines"},
        BadCase{"only_comments", "* a\n# b\n", "no data lines"}),
    [](const auto& p) { return std::string(p.param.name); });

// The quoted first line carries the sensitivity, parsed here to -1.378; two columns give points
// without phase, and a plain comment gives no sensitivity.
TEST(Frd, SensitivityOnTheFirstLineAndTwoColumnPoints) {
  const FrdTable t = ParseFrd("\"Sens Factor =-1.378dB, SERNO: 1234567\"\n10 0.5\n20 0.25\n");
  ASSERT_TRUE(t.sensitivity_db);
  EXPECT_DOUBLE_EQ(*t.sensitivity_db, -1.378);
  ASSERT_EQ(t.points.size(), 2u);
  EXPECT_FALSE(t.points[0].has_phase);
  EXPECT_FALSE(ParseFrd("* plain comment\n10 0.5\n").sensitivity_db);
}

// The phase reaches up to ±179.9 degrees, close to the wrap. The two-line comment must read back
// as comments, since the point count has to match exactly. Tolerances: frequency relative 1e-7,
// magnitude 1e-6, phase 1e-4.
TEST(Frd, WrittenFileReadsBackToThePoints) {
  test::TempDir dir;
  std::vector<FrdPoint> pts;
  for (double f : LogGridFrequencies(20.0, 20000.0, 48))
    pts.push_back({f, 3.0 * std::sin(f / 700.0) - 6.0, 179.9 * std::cos(f / 300.0), true});
  WriteFrdFile(dir / "a.frd", pts, "first line\nsecond line");
  const FrdTable back = ReadFrdFile(dir / "a.frd");
  ASSERT_EQ(back.points.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(back.points[i].freq, pts[i].freq, pts[i].freq * 1e-7);
    EXPECT_NEAR(back.points[i].value, pts[i].value, 1e-6);
    EXPECT_NEAR(back.points[i].phase, pts[i].phase, 1e-4);
  }
}

// A file far larger than any curve is refused before its text is read (the file is sparse,
// so the test writes next to nothing).
TEST(Frd, OversizedFileIsRefusedUnread) {
  test::TempDir dir;
  { std::ofstream(dir / "big.frd") << "100 0 0\n"; }
  // The file holds one valid line and is then extended to one byte over the limit, so a refusal
  // can only come from its size, and the message must name the file.
  std::filesystem::resize_file(dir / "big.frd", kMaxFrdFileBytes + 1);
  try {
    ReadFrdFile(dir / "big.frd");
    FAIL() << "an oversized file was read";
  } catch (const InterchangeError& e) {
    EXPECT_NE(std::string(e.what()).find("big.frd holds 16 MB"), std::string::npos) << e.what();
  }
}

// 20 Hz × 2^10 is 20480 Hz, ten octaves; at 48 per octave and counting both ends that makes 481
// points, with f[48] exactly one octave up. A falling range gives no points.
TEST(Frd, LogGridHasItsDensityAndEnds) {
  const auto f = LogGridFrequencies(20.0, 20480.0, 48);
  ASSERT_EQ(f.size(), 10u * 48 + 1);  // ten octaves, both ends
  EXPECT_DOUBLE_EQ(f.front(), 20.0);
  EXPECT_NEAR(f.back(), 20480.0, 1e-6);
  EXPECT_NEAR(f[48] / f[0], 2.0, 1e-12);
  EXPECT_TRUE(LogGridFrequencies(100.0, 50.0, 48).empty());
}

}  // namespace
}  // namespace vorn
