/*
 * Tests the auto-file record: 201 bytes, a length byte then the path zero-padded to 200
 * characters. A longer path throws and leaves the old file, and a missing or wrongly sized file
 * names nothing.
 */
#include "app/autofile.h"

#include <gtest/gtest.h>

#include "files/record_io.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(AutoFile, RecordIsALengthByteAndTwoHundredCharacters) {
  test::TempDataRoot root;
  WriteAutoFile("/data/speaker.mls");
  const auto bytes = ReadFileBytes(AutoFilePath());
  ASSERT_EQ(bytes.size(), 201u);
  // 17 is the length of "/data/speaker.mls".
  EXPECT_EQ(bytes[0], 17);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 18), "/data/speaker.mls");
  // The byte after the text is zero padding.
  EXPECT_EQ(bytes[18], 0);
  EXPECT_EQ(ReadAutoFile(), "/data/speaker.mls");
}

TEST(AutoFile, PathLongerThanTheRecordIsRefusedAndTheOldFileStays) {
  test::TempDataRoot root;
  WriteAutoFile(std::string(200, 'a'));
  EXPECT_EQ(ReadAutoFile(), std::string(200, 'a'));
  EXPECT_THROW(WriteAutoFile(std::string(201, 'b')), FileError);
  EXPECT_EQ(ReadAutoFile(), std::string(200, 'a'));
}

TEST(AutoFile, MissingOrWrongSizedFileNamesNothing) {
  test::TempDataRoot root;
  EXPECT_FALSE(ReadAutoFile());
  const std::vector<std::uint8_t> short_record = {3, 'a', 'b', 'c'};
  // Four bytes instead of 201: nothing is named even though the length byte matches its text.
  WriteFileAtomic(AutoFilePath(), short_record);
  EXPECT_FALSE(ReadAutoFile());
}

}  // namespace
}  // namespace vorn
