/*
 * Checks the MLS settings record and the setup file that holds it. One test pins the byte offsets
 * of the default 184-byte record. Another feeds a patterned 184-byte buffer through the reader and
 * writer and expects the same bytes back, gaps included. A short record must throw FileError. The
 * setup file must load back as both the running and edited copies, and fall back to defaults when
 * its version or length is off.
 */
#include <gtest/gtest.h>

#include "files/file_header.h"
#include "mls/mls_settings.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

// Serialises through RecordWriter so that tests compare raw bytes rather than fields.
std::vector<std::uint8_t> Bytes(const TMlsSettings& s) {
  RecordWriter w;
  WriteMlsSettings(w, s);
  return w.Take();
}

using test::At;

TEST(MlsSettings, DefaultRecordLayout) {
  const auto b = Bytes(DefaultMlsSettings());
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(At<float>(b, 0), 10.0f);
  EXPECT_EQ(At<float>(b, 4), -40.0f);
  EXPECT_EQ(At<float>(b, 12), 22339.2f);
  EXPECT_EQ(At<std::int32_t>(b, 20), 1);
  EXPECT_EQ(At<std::int32_t>(b, 32), 16383);
  EXPECT_EQ(At<std::int32_t>(b, 36), 16384);
  // The rate is read as a little-endian 16-bit value.
  EXPECT_EQ(b[40] | (b[41] << 8), 48000);
  EXPECT_EQ(b[43], 1);  // dBV
  EXPECT_EQ(b[57], 1);  // wrapped
  EXPECT_EQ(At<float>(b, 80), -180.0f);
  EXPECT_EQ(At<float>(b, 104), 341.33334f);
  EXPECT_EQ(b[113], 0);
}

TEST(MlsSettings, FieldsAndGapsSurviveARoundTrip) {
  std::vector<std::uint8_t> raw(184);
  // Seven is coprime to 256, so all 184 bytes differ. Any byte the reader skips or the writer
  // zeroes breaks the equality.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
  RecordReader r(raw);
  const TMlsSettings s = ReadMlsSettings(r);
  EXPECT_EQ(Bytes(s), raw);
  EXPECT_EQ(s.Unit, raw[43]);
  EXPECT_EQ(s.ProcessedRelative, raw[113]);
}

TEST(MlsSettings, TruncatedRecordThrows) {
  std::vector<std::uint8_t> raw(183);
  RecordReader r(raw);
  EXPECT_THROW(ReadMlsSettings(r), FileError);
}

TEST(MlsSetup, SavedSettingsLoadBackAndForeignVersionsAreIgnored) {
  test::TempDataRoot root;
  TMlsSettings s = DefaultMlsSettings();
  s.Size = 65536;
  s.Rate = 12000;
  s.Smoothing = 3;
  SaveMlsSetup(s);
  EXPECT_EQ(std::filesystem::file_size(MlsSetupPath()), 444u);
  MlsSettingsCopies c = LoadMlsSetup();
  EXPECT_EQ(c.running, s);
  EXPECT_EQ(c.edited, s);

  // Version number 649 at offset 28: defaults stay.
  auto bytes = ReadFileBytes(MlsSetupPath());
  // 649 is 0x289, so only the low byte needs to change.
  bytes[28] = 0x89;
  WriteFileAtomic(MlsSetupPath(), bytes);
  c = LoadMlsSetup();
  EXPECT_EQ(c.running, DefaultMlsSettings());

  // A file cut inside the record: defaults too.
  bytes[28] = 0x8A;
  bytes.resize(300);
  WriteFileAtomic(MlsSetupPath(), bytes);
  EXPECT_EQ(LoadMlsSetup().edited, DefaultMlsSettings());
}

}  // namespace
}  // namespace vorn
