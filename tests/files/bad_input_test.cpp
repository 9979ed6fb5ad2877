// Every reader of the header, the setup files and the name-and-notes block meets truncated
// files and random bytes: it must refuse them cleanly (nothing, or FileError), never crash.

#include <gtest/gtest.h>

#include <random>

#include "files/file_header.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "test_support.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> MeasurementStart() {
  RecordWriter w;
  WriteFileHeader(w);
  WriteNameNotes(w, "a.mls", "notes");
  w.Zeros(100);
  return w.Take();
}

// Reads like a measurement-file loader: header, version, name and notes.
void ReadAsMeasurement(std::span<const std::uint8_t> bytes) {
  try {
    RecordReader in(bytes);
    const FileHeader h = ReadFileHeader(in);
    const int version = HeaderVersion(h);
    ASSERT_GE(version, -99900);
    ASSERT_LE(version, 999900);
    const NameNotes nn = ReadNameNotes(in);
    ASSERT_LE(nn.Name.size(), 255u);
    ASSERT_LE(nn.Notes.size(), 255u);
  } catch (const FileError&) {
    ASSERT_LT(bytes.size(), kHeaderSize + kNameNotesSize);
  }
}

TEST(BadInput, TruncatedAndRandomFilesAreRefusedCleanly) {
  test::TempDataRoot root;
  const std::vector<std::uint8_t> measurement = MeasurementStart();
  const std::vector<std::uint8_t> setup = EncodeSetup(SetupRecord{});
  const auto tech = root / "techpci.stp";
  const std::size_t tech_size = 300;

  auto feed = [&](std::span<const std::uint8_t> bytes) {
    ReadAsMeasurement(bytes);
    WriteFileAtomic(tech, bytes);
    const auto opened = OpenSetupFile(tech, tech_size);
    if (opened) {
      ASSERT_EQ(opened->Bytes().size(), tech_size);
    }
    WriteFileAtomic(SetupPath(), bytes);
    SetupRecord s;
    const bool used = LoadSetup(s, SetupPath());
    ASSERT_EQ(used, bytes.size() == kSetupFileSize);
    ASSERT_GE(s.InputRange, -4);
    ASSERT_LE(s.InputRange, 4);
  };

  for (std::size_t n = 0; n <= measurement.size(); n += 37) {
    feed(std::span(measurement).first(n));
  }
  for (std::size_t n = 0; n <= setup.size(); n += 41) feed(std::span(setup).first(n));
  feed(setup);

  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t size : {std::size_t{259}, std::size_t{260}, std::size_t{300}, std::size_t{771},
                           std::size_t{772}, kSetupFileSize}) {
    std::vector<std::uint8_t> noise(size);
    for (int trial = 0; trial < 20; ++trial) {
      for (auto& b : noise) b = static_cast<std::uint8_t>(byte(rng));
      feed(noise);
      // The same noise behind a valid header reaches the readers of the file body.
      std::copy(measurement.begin(), measurement.begin() + std::min(size, kHeaderSize),
                noise.begin());
      feed(noise);
    }
  }
}

TEST(BadInput, OversizedSetupFileIsNotReadIntoMemory) {
  test::TempDataRoot root;
  std::vector<std::uint8_t> big(kSetupFileSize * 4, 0);
  WriteFileAtomic(SetupPath(), big);
  SetupRecord s;
  EXPECT_FALSE(LoadSetup(s, SetupPath()));
  EXPECT_FALSE(OpenSetupFile(SetupPath(), 400));
  EXPECT_THROW(ReadFileBytes(SetupPath(), kSetupFileSize), FileError);
}

}  // namespace
}  // namespace vorn
