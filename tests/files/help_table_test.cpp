/*
 * Checks the help table's fixed-size encoding and HelpPage's lookup: an exact key first, then the
 * key rounded down to thousands, else page 1. A key of 0 ends the scan.
 */
#include "files/help_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/record_io.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(HelpTable, BytesAndLookup) {
  const std::vector<HelpEntry> entries = {{1, 2}, {10000, 7}, {10100, 9}, {5300, 3}, {10000, 99}};
  const std::vector<std::uint8_t> b = EncodeHelpTable(entries);
  // Five entries still give 4008 bytes. Key and page follow as int32 pairs in input order, and the
  // rest is zero.
  ASSERT_EQ(b.size(), 4008u);
  std::int32_t v[4];
  std::memcpy(v, &b[8], 16);
  EXPECT_EQ(v[0], 10000);
  EXPECT_EQ(v[1], 7);
  EXPECT_EQ(v[2], 10100);
  EXPECT_EQ(v[3], 9);
  for (std::size_t i = 40; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;

  const HelpTable t = *DecodeHelpTable(b);
  struct Case {
    int key, page;
  };
  const Case cases[] = {
      {10100, 9},                        // exact
      {10000, 7},                        // the first of two entries
      {10150, 7},                        // absent: the page of 10000
      {10999, 7}, {5300, 3}, {5350, 1},  // 5000 is absent too: page 1
      {18400, 1},                        // absent in both passes
      {0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpPage(t, c.key), c.page) << c.key;

  // Entries after a key of 0 are never reached.
  HelpTable cut = t;
  cut[1] = {0, 0};
  EXPECT_EQ(HelpPage(cut, 10100), 1);
  EXPECT_EQ(HelpPage(HelpTable{}, 10000), 1);
}

TEST(HelpTable, FilesOfAnotherSizeAreNoTable) {
  test::TempDir dir;
  EXPECT_FALSE(ReadHelpTable(dir / "missing.tab"));
  std::vector<std::uint8_t> b = EncodeHelpTable(std::vector<HelpEntry>{{1, 1}});
  b.pop_back();
  // A table one byte short is refused.
  EXPECT_FALSE(DecodeHelpTable(b));
  b.push_back(0);
  WriteFileAtomic(dir / "helppci.tab", b);
  ASSERT_TRUE(ReadHelpTable(dir / "helppci.tab"));
  // More than 500 entries cannot be encoded.
  EXPECT_THROW(EncodeHelpTable(std::vector<HelpEntry>(501, {1, 1})), FileError);
}

}  // namespace
}  // namespace vorn
