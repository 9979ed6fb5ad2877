/*
 * Checks the fixed header every file begins with and the name-and-notes block after it. It covers
 * WriteFileHeader's bytes, ReadFileHeader reading them back, and HeaderVersion turning version
 * text into hundredths. It also checks that OpenSetupFile accepts a setup file only when its
 * version number and size both match. Input that is too short throws FileError instead of being
 * read past its end.
 */
#include "files/file_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> HeaderBytes() {
  RecordWriter w;
  WriteFileHeader(w);
  return w.Take();
}

TEST(FileHeader, WrittenBytesAreTheProgramsConstantRecord) {
  const std::vector<std::uint8_t> b = HeaderBytes();
  ASSERT_EQ(b.size(), kHeaderSize);
  // Strings are stored as a length byte followed by a fixed-width field whose unused bytes are
  // zero.
  EXPECT_EQ(b[0], 11);
  EXPECT_EQ(std::memcmp(b.data() + 1, "MERIDANTHOS", 11), 0);
  EXPECT_EQ(b[12], 4);
  EXPECT_EQ(std::memcmp(b.data() + 13, "VORN\0\0\0\0", 8), 0);
  EXPECT_EQ(b[21], 4);
  EXPECT_EQ(std::memcmp(b.data() + 22, "6.50", 4), 0);
  EXPECT_EQ(b[26], 0);
  EXPECT_EQ(b[27], 0);
  // Bytes 28 to 31 hold the 32-bit version number, the field SetupFile patches and ReadFileHeader
  // reports as 650.
  EXPECT_EQ(b[28], 0x8A);
  EXPECT_EQ(b[29], 0x02);
  EXPECT_EQ(b[30], 0x00);
  EXPECT_EQ(b[31], 0x00);
  EXPECT_EQ(b[32], 3);
  EXPECT_EQ(std::memcmp(b.data() + 33, "PCI", 3), 0);
  EXPECT_EQ(b[73], 1);
  EXPECT_EQ(b[74], '1');
  for (std::size_t i = 75; i < kHeaderSize; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
}

TEST(FileHeader, ReadsBackWhatWasWritten) {
  const std::vector<std::uint8_t> b = HeaderBytes();
  RecordReader in(b);
  const FileHeader h = ReadFileHeader(in);
  EXPECT_EQ(in.Position(), kHeaderSize);
  EXPECT_EQ(h.Maker, "MERIDANTHOS");
  EXPECT_EQ(h.Product, "VORN");
  EXPECT_EQ(h.VersionText, "6.50");
  EXPECT_EQ(h.VersionNumber, 650);
  EXPECT_EQ(h.Hardware, "PCI");
  EXPECT_EQ(h.Revision, "1");
  EXPECT_EQ(HeaderVersion(h), 650);
  EXPECT_TRUE(AcceptSetupHeader(h));
}

TEST(FileHeader, VersionTextInHundredths) {
  const struct {
    const char* text;
    int version;
  } cases[] = {{"6.0", 600}, {"6.50", 650}, {"4.1", 410}, {"5", 500},   {".5", 50},
               {"", 300},    {"    ", 300}, {"abc", 300}, {"6.x", 300}, {"1..2", 300},
               {"1e2", 300}, {"-", 300},    {".", 300}};
  for (const auto& c : cases) {
    FileHeader h;
    h.VersionText = c.text;
    EXPECT_EQ(HeaderVersion(h), c.version) << '"' << c.text << '"';
  }
}

TEST(FileHeader, SetupRuleWantsExactlyTheProgramsVersionNumber) {
  // Any number other than 650 is refused, including near misses and negatives.
  for (std::int32_t v : {649, 651, 600, 0, -650}) {
    FileHeader h;
    h.VersionNumber = v;
    EXPECT_FALSE(AcceptSetupHeader(h)) << v;
  }
}

TEST(FileHeader, ShortDataThrowsInsteadOfReadingPastTheEnd) {
  std::vector<std::uint8_t> b = HeaderBytes();
  b.resize(kHeaderSize - 1);
  RecordReader in(b);
  EXPECT_THROW(ReadFileHeader(in), FileError);
}

TEST(NameNotes, BlockLayoutAndRoundTrip) {
  RecordWriter w;
  WriteFileHeader(w);
  // Only the file name is stored, and notes longer than 255 characters are cut to 255.
  WriteNameNotes(w, "/some/folder/speaker.mls", std::string(300, 'n'));
  const std::vector<std::uint8_t> b = w.Take();
  ASSERT_EQ(b.size(), kHeaderSize + kNameNotesSize);
  EXPECT_EQ(b[260], 11);
  EXPECT_EQ(std::memcmp(b.data() + 261, "speaker.mls", 11), 0);
  EXPECT_EQ(b[516], 255);  // notes cut to the field's capacity
  // The block starts right after the header, at kHeaderSize.
  RecordReader in(b, kHeaderSize);
  const NameNotes nn = ReadNameNotes(in);
  EXPECT_EQ(nn.Name, "speaker.mls");
  EXPECT_EQ(nn.Notes, std::string(255, 'n'));
  RecordReader short_in(std::span<const std::uint8_t>(b).first(b.size() - 1), kHeaderSize);
  EXPECT_THROW(ReadNameNotes(short_in), FileError);
}

// Writes a header, one int32 body value and padding up to the requested size, then patches the
// version number at offset 28.
std::vector<std::uint8_t> SetupFile(std::int32_t version, std::size_t size) {
  RecordWriter w;
  WriteFileHeader(w);
  w.I32(1234);
  w.PadTo(size);
  std::vector<std::uint8_t> b = w.Take();
  test::Put(b, 28, version);
  return b;
}

TEST(OpenSetupFile, AppliesVersionNumberAndSizeRules) {
  test::TempDir dir;
  const auto path = dir / "techpci.stp";
  EXPECT_FALSE(OpenSetupFile(path, 400)) << "missing file";

  WriteFileAtomic(path, SetupFile(650, 400));
  auto ok = OpenSetupFile(path, 400);
  ASSERT_TRUE(ok);
  RecordReader body = ok->Body();
  EXPECT_EQ(body.Position(), kHeaderSize);
  EXPECT_EQ(body.I32(), 1234);
  // kAnySize skips the size rule but not the version rule.
  EXPECT_TRUE(OpenSetupFile(path, kAnySize));

  EXPECT_FALSE(OpenSetupFile(path, 401)) << "wrong size";
  EXPECT_FALSE(OpenSetupFile(path, 399)) << "wrong size";

  WriteFileAtomic(path, SetupFile(649, 400));
  EXPECT_FALSE(OpenSetupFile(path, 400)) << "version 649";
  EXPECT_FALSE(OpenSetupFile(path, kAnySize)) << "version 649";

  std::vector<std::uint8_t> short_file = HeaderBytes();
  short_file.pop_back();
  WriteFileAtomic(path, short_file);
  // A file shorter than a header gives no result rather than an error.
  EXPECT_FALSE(OpenSetupFile(path, kAnySize)) << "shorter than a header";
}

}  // namespace
}  // namespace vorn
