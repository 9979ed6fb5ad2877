/*
 * Tests the byte record writer and reader, which place fixed-capacity, length-prefixed strings and
 * little-endian numbers at running offsets and throw FileError when reading past the end. Also
 * tests the whole-file helpers: an atomic write that leaves the old file in place when it fails,
 * and a read that refuses a missing file or one larger than a given limit.
 */
#include "files/record_io.h"

#include <gtest/gtest.h>

#include "test_support.h"

#include <filesystem>
#include <fstream>

namespace vorn {
namespace {

// ShortString with capacity 8 takes a length byte plus 8 bytes, so 650 (0x028A) sits at 9..12 and
// 1.0f (0x3F800000) at 13..16. Padding then fills up to 20, and skipping 5 bytes from 17 would run
// past the end.
TEST(RecordIo, FieldsAreLittleEndianAtFixedOffsets) {
  RecordWriter w;
  w.ShortString("VORN", 8);
  w.I32(650);
  w.F32(1.0f);
  w.PadTo(20);
  ASSERT_EQ(w.Size(), 20u);
  const auto& b = w.Data();
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 5), "VORN");
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[9], 0x8A);
  EXPECT_EQ(b[10], 0x02);
  EXPECT_EQ(b[15], 0x80);
  EXPECT_EQ(b[16], 0x3F);

  RecordReader r(b);
  EXPECT_EQ(r.ShortString(8), "VORN");
  EXPECT_EQ(r.I32(), 650);
  EXPECT_EQ(r.F32(), 1.0f);
  EXPECT_THROW(r.Skip(5), FileError);
}

TEST(RecordIo, LengthByteAboveCapacityIsClamped) {
  std::vector<std::uint8_t> b = {200, 'a', 'b', 'c'};
  RecordReader r(b);
  // The length byte of 200 is limited to the capacity of 3, so only the three stored characters
  // come back.
  EXPECT_EQ(r.ShortString(3), "abc");
}

// Arrays of no elements read from no data (an empty file): nothing is copied and nothing
// throws. The sanitizer build checks that no null pointer reaches memcpy.
TEST(RecordIo, EmptyArraysFromEmptyData) {
  RecordReader r(std::span<const std::uint8_t>{});
  std::vector<float> f;
  std::vector<std::int16_t> i;
  std::vector<std::uint8_t> b;
  EXPECT_NO_THROW(r.F32Array(f));
  EXPECT_NO_THROW(r.I16Array(i));
  EXPECT_NO_THROW(r.Bytes(b));
  EXPECT_EQ(r.Position(), 0u);
  float one = 0;
  EXPECT_THROW(r.F32Array({&one, 1}), FileError);
}

TEST(RecordIo, FailedAtomicWriteKeepsThePreviousFile) {
  test::TempDir dir;
  const auto path = dir / "keep.bin";
  const std::vector<std::uint8_t> old_bytes = {1, 2, 3, 4, 5};
  WriteFileAtomic(path, old_bytes);

  std::vector<std::uint8_t> new_bytes(1000, 7);
  SetWriteFailureAfterForTesting(100);
  // The injected failure is armed 100 bytes into the 1000-byte write and disarmed with -1 before
  // the checks, so the later write at the end succeeds.
  EXPECT_THROW(WriteFileAtomic(path, new_bytes), FileError);
  SetWriteFailureAfterForTesting(-1);

  EXPECT_EQ(ReadFileBytes(path), old_bytes);
  std::size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "the temporary file must be removed";

  WriteFileAtomic(path, new_bytes);
  EXPECT_EQ(ReadFileBytes(path), new_bytes);
}

TEST(RecordIo, OversizedFileIsRefusedBeforeAllocation) {
  test::TempDir dir;
  const auto path = dir / "big.bin";
  std::vector<std::uint8_t> bytes(4096, 1);
  WriteFileAtomic(path, bytes);
  // A limit one byte below the file's 4096 bytes is refused, while a limit equal to the size is
  // accepted.
  EXPECT_THROW(ReadFileBytes(path, 4095), FileError);
  EXPECT_EQ(ReadFileBytes(path, 4096).size(), 4096u);
  std::filesystem::remove(path);
  EXPECT_THROW(ReadFileBytes(path), FileError);
}

}  // namespace
}  // namespace vorn
