/*
 * Tests how microphone correction tables are read from text files and how the parser behind them
 * behaves. Points writes a tab-separated file of frequencies and two values. LoadMicTables reads
 * each input's file into the table that MicTable returns, and it reports errors through the
 * dialogs that the fixture records. A table parsed with at least one point starts with a 1 Hz
 * record and ends with a 24000 Hz record around the file points. An empty file, or one with too
 * many points, leaves the table all zero. The ParseMicTable cases fix where reading stops, and
 * truncated or random input must still follow the same framing.
 */
#include "hardware/mic_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

// n points at 20 Hz, 40 Hz, ...; values (i, -i/10).
std::string Points(int n, int first = 1) {
  // Line i holds 20*i, a tab, then i and -i/10. For example, n = 3 gives the lines "20 1 -0.1",
  // "40 2 -0.2" and "60 3 -0.3".
  std::ostringstream s;
  for (int i = first; i < first + n; ++i) s << 20 * i << "\t" << i << " " << -i / 10.0 << "\n";
  return s.str();
}

// Each test gets its own temporary data root, so the table files it reads are its own. Messages
// are recorded rather than shown while scoped is alive, and scoped refers to dialogs, so it must
// be declared after it.
class MicTables : public ::testing::Test {
 protected:
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(MicTables, NinetyNinePointsGetTheOneHertzAndTwentyFourKilohertzEnds) {
  // 99 points are accepted. table[0] is a 1 Hz record that copies the first point's values (1,
  // -0.1), table[1..99] are the file lines, table[100] is a 24 kHz record that copies the last
  // point's values (99, -9.9), and table[101] stays at 0 Hz. The heading line is skipped.
  test::WriteText(MicTablePath(MicInput::A), "Mic XYZ serial 123, dB deg\n" + Points(99));
  LoadMicTables();
  EXPECT_TRUE(dialogs.Messages().empty());
  const MicCorrectionTable& t = MicTable(MicInput::A);
  EXPECT_EQ(t[0].frequency, 1.0f);
  EXPECT_EQ(t[0].value1, 1.0f);
  EXPECT_FLOAT_EQ(t[0].value2, -0.1f);
  for (int i = 1; i <= 99; ++i) {
    ASSERT_EQ(t[i].frequency, 20.0f * i) << i;
    ASSERT_EQ(t[i].value1, static_cast<float>(i)) << i;
  }
  EXPECT_EQ(t[100].frequency, 24000.0f);
  EXPECT_EQ(t[100].value1, 99.0f);
  EXPECT_FLOAT_EQ(t[100].value2, -9.9f);
  EXPECT_EQ(t[101].frequency, 0.0f);
  // The count stops at the first zero frequency: 1 + 99 + 1 = 101.
  EXPECT_EQ(UsedMicRecords(t).size(), 101u);
}

TEST_F(MicTables, HundredPointsAreRejectedWithTheMessageAndAnEmptyTable) {
  test::WriteText(MicTablePath(MicInput::B), Points(5));
  LoadMicTables();
  // This first load fills table B, so the rejection below is seen to clear it and not merely leave
  // it empty.
  ASSERT_NE(MicTable(MicInput::B)[1].frequency, 0.0f);

  // 100 file points bring exactly one ERROR message and a table with every record zeroed.
  test::WriteText(MicTablePath(MicInput::B), Points(100));
  LoadMicTables();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Microphone Calibration File is greater than 100 points");
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  for (const MicRecord& r : MicTable(MicInput::B)) {
    ASSERT_EQ(r.frequency, 0.0f);
    ASSERT_EQ(r.value1, 0.0f);
    ASSERT_EQ(r.value2, 0.0f);
  }
  EXPECT_TRUE(UsedMicRecords(MicTable(MicInput::B)).empty());
}

TEST_F(MicTables, MissingFileLeavesItsTableAsItIs) {
  test::WriteText(MicTablePath(MicInput::A), Points(3));
  LoadMicTables();
  std::filesystem::remove(MicTablePath(MicInput::A));
  LoadMicTables();
  // A removed file is not reported and does not reset the table: the three earlier points remain,
  // so index 3 is 60 Hz and index 4 is the 24 kHz end.
  EXPECT_EQ(MicTable(MicInput::A)[3].frequency, 60.0f);
  EXPECT_EQ(MicTable(MicInput::A)[4].frequency, 24000.0f);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST(ParseMicTable, WhereTheTableEnds) {
  const struct {
    const char* name;
    std::string text;
    std::size_t points;
    // For each case, table[points] is the last file point and table[points + 1] is the 24 kHz end.
    // A frequency above 22388 Hz, or a zero frequency, ends the table but is kept. A line with
    // fewer than three numbers ends it and is dropped. Lines that do not parse before the first
    // number line are skipped as headings, and text after three numbers is ignored.
    float last_frequency;  // of the last file point
  } cases[] = {
      {"one point", "1000 1 2\n", 1, 1000.0f},
      {"no newline at end, CRLF, blank lines", "h\r\n\r\n100 1 2\r\n\r\n200 3 4", 2, 200.0f},
      {"above 22388 Hz ends and is kept", "100 1 2\n22389 3 4\n30000 5 6\n", 2, 22389.0f},
      {"22388 Hz does not end", "100 1 2\n22388 3 4\n30000 5 6\n", 3, 30000.0f},
      {"zero frequency ends and is kept", "100 1 2\n0 3 4\n300 5 6\n", 2, 0.0f},
      {"a malformed line ends the numbers", "100 1 2\n200 3\n300 5 6\n", 1, 100.0f},
      {"trailing text after three numbers", "100 1 2 deg\n200,3,4\n", 2, 200.0f},
      {"several heading lines", "freq dB\nxx 1 2\n100 1 abc\n50 1 2\n", 1, 50.0f},
  };
  for (const auto& c : cases) {
    const MicTableText p = ParseMicTable(c.text);
    EXPECT_FALSE(p.too_many_points) << c.name;
    ASSERT_EQ(p.points, c.points) << c.name;
    EXPECT_EQ(p.table[c.points].frequency, c.last_frequency) << c.name;
    EXPECT_EQ(p.table[c.points + 1].frequency, 24000.0f) << c.name;
    EXPECT_EQ(p.table[0].frequency, 1.0f) << c.name;
  }
  // With no number line, the point count is zero and not even the 1 Hz or 24 kHz records are
  // written.
  for (const char* empty : {"", "\n\n", "only words\nhere"}) {
    const MicTableText p = ParseMicTable(empty);
    EXPECT_EQ(p.points, 0u);
    EXPECT_EQ(p.table[0].frequency, 0.0f);
    EXPECT_EQ(p.table[1].frequency, 0.0f);
  }
}

TEST(ParseMicTable, SurvivesTruncationsAndRandomBytes) {
  const std::string good = "heading\n" + Points(99);
  auto check = [](std::string_view text) {
    const MicTableText p = ParseMicTable(text);
    // However the input is cut or scrambled, the count stays within kMicMaxPoints + 1, and the
    // table is either zero at index 0 or framed by 1 Hz and 24 kHz.
    ASSERT_LE(p.points, kMicMaxPoints + 1);
    if (p.too_many_points || p.points == 0) {
      ASSERT_EQ(p.table[0].frequency, 0.0f);
    } else {
      ASSERT_EQ(p.table[0].frequency, 1.0f);
      ASSERT_EQ(p.table[p.points + 1].frequency, 24000.0f);
    }
  };
  // Prefixes taken in steps of 7 characters cut lines in the middle of numbers and words.
  for (std::size_t n = 0; n <= good.size(); n += 7) check(std::string_view(good).substr(0, n));
  // The fixed seed makes the 200 random inputs, 0 to 2587 bytes long in steps of 13, repeat from
  // run to run.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string noise;
  for (int trial = 0; trial < 200; ++trial) {
    noise.resize(static_cast<std::size_t>(trial) * 13);
    for (char& c : noise) c = static_cast<char>(byte(rng));
    check(noise);
  }
}

}  // namespace
}  // namespace vorn
