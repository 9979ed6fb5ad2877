// The process record's bytes and the process files (.mpro/.spro): names, round trips and
// the files that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files/record_io.h"
#include "processing/process_record.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

TProcessRecord Sample() {
  TProcessRecord r;
  r.Code = kProcMerge;
  r.Source = kSourceFile;
  r.Value1 = 1.5f;
  r.Value2 = -2.25f;
  r.Value3 = 300.0f;
  r.FileName = "/data/near field.mls";
  return r;
}

// Sample() encodes to 272 bytes: byte 0 is the code (11 here for kProcMerge), byte 1 the source (1
// for kSourceFile), bytes 2 and 3 zero, and three floats at 4, 8 and 12. A length byte sits at 16
// and the name starts at 17.
TEST(ProcessRecord, BytesAtTheirOffsets) {
  const std::vector<std::uint8_t> b = kProcessRecordLayout.Encode(Sample());
  ASSERT_EQ(b.size(), 272u);
  EXPECT_EQ(b[0], 11);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(test::At<float>(b, 4), 1.5f);
  EXPECT_EQ(test::At<float>(b, 8), -2.25f);
  EXPECT_EQ(test::At<float>(b, 12), 300.0f);
  // "/data/near field.mls" has 20 characters, so the name fills bytes 17 to 36 and every byte from
  // 37 to 271 must stay zero.
  EXPECT_EQ(b[16], 20);
  EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), "/data/near field.mls");
  for (std::size_t i = 37; i < 272; ++i) ASSERT_EQ(b[i], 0) << i;
  // The default record is all zeros: no operation.
  for (std::uint8_t v : kProcessRecordLayout.Encode(TProcessRecord{})) ASSERT_EQ(v, 0);
}

// The technique decides the extension. ".mpr" gains its "o" only for Mls, and ".spr" only for Sin.
// A name that is already complete, that belongs to the other technique, or that has any other
// extension is returned unchanged.
TEST(ProcessRecord, FileNamesGainTheirLastLetter) {
  struct Case {
    const char* given;
    ProcessTechnique t;
    const char* written;
  };
  for (const Case& c : {Case{"/x/a.mpr", ProcessTechnique::Mls, "/x/a.mpro"},
                        Case{"/x/a.mpro", ProcessTechnique::Mls, "/x/a.mpro"},
                        Case{"/x/a.spr", ProcessTechnique::Sin, "/x/a.spro"},
                        Case{"/x/a.spr", ProcessTechnique::Mls, "/x/a.spr"},
                        Case{"/x/a.mpr", ProcessTechnique::Sin, "/x/a.mpr"},
                        Case{"/x/a.txt", ProcessTechnique::Mls, "/x/a.txt"}}) {
    EXPECT_EQ(ProcessFileNameFor(c.given, c.t).string(), c.written) << c.given;
  }
}

TEST(ProcessRecord, SavedFileIsTheRecordAndReadsBack) {
  test::TempDir dir;
  TProcessRecord r = Sample();
  r.Gaps[2] = 7;  // bytes nobody uses survive a round trip
  // The given "p.mpr" is written as "p.mpro", and the returned path is the one actually written.
  const auto written = SaveProcessFile(dir / "p.mpr", ProcessTechnique::Mls, r);
  EXPECT_EQ(written, dir / "p.mpro");
  const auto bytes = ReadFileBytes(written);
  // The file holds the encoded record and nothing else: no header and no padding.
  EXPECT_EQ(bytes, kProcessRecordLayout.Encode(r));
  const ProcessFileRead back = ReadProcessFile(written, ProcessTechnique::Mls);
  ASSERT_TRUE(back.record) << back.error;
  EXPECT_EQ(*back.record, r);
}

// Every case below must give no record and a non-empty error. They cover any length other than
// 272, codes past the 13 operations, the filter read as a Sin process, source 2, and a non-finite
// float in any of the three value slots.
TEST(ProcessRecord, RefusedFiles) {
  test::TempDir dir;
  const std::vector<std::uint8_t> good = kProcessRecordLayout.Encode(Sample());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    ProcessTechnique t;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, ProcessTechnique::Mls});
  // 271 bytes, one short of a record.
  cases.push_back({"cut", {good.begin(), good.begin() + 271}, ProcessTechnique::Mls});
  auto longer = good;
  longer.push_back(0);
  cases.push_back({"one byte more", longer, ProcessTechnique::Mls});
  // 14 is the first code past the last operation; 200 and 255 check that large codes are refused
  // too.
  for (std::uint8_t code : {14, 200, 255}) {
    auto b = good;
    b[0] = code;
    cases.push_back({"code " + std::to_string(code), b, ProcessTechnique::Mls});
  }
  auto filter = good;
  filter[0] = kProcFilter;
  cases.push_back({"octave filter on sine results", filter, ProcessTechnique::Sin});
  auto source = good;
  source[1] = 2;
  cases.push_back({"source 2", source, ProcessTechnique::Mls});
  // NaN, +inf and -inf at each of the three value offsets make nine cases.
  for (std::size_t at : {4u, 8u, 12u})
    for (float v : {nan, inf, -inf}) {
      auto b = good;
      test::Put(b, at, v);
      cases.push_back(
          {"value at " + std::to_string(at) + " " + std::to_string(v), b, ProcessTechnique::Mls});
    }
  for (const Case& c : cases) {
    // The same path is rewritten before each read, so each read sees only that case's bytes.
    const auto path = dir / "bad.mpro";
    WriteFileAtomic(path, c.bytes);
    const ProcessFileRead r = ReadProcessFile(path, c.t);
    EXPECT_FALSE(r.record) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
  // A file that does not exist gives no record either.
  EXPECT_FALSE(ReadProcessFile(dir / "missing.mpro", ProcessTechnique::Mls).record);
  // The octave filter is an MLS operation: the same bytes are an MLS process.
  WriteFileAtomic(dir / "f.mpro", filter);
  EXPECT_TRUE(ReadProcessFile(dir / "f.mpro", ProcessTechnique::Mls).record);
}

}  // namespace
}  // namespace vorn
