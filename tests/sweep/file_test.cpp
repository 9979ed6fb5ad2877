// The .lsw file: read back as written, and every damaged copy refused with FileError.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "damaged_files.h"
#include "files/record_io.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"
#include "test_support.h"

namespace vorn {
namespace {

// Sample gives each harmonic response its own constant, 0.001 times its index plus one, so
// harmonics read back in the wrong order would fail the comparison.
SweepDocument Sample() {
  SweepDocument d;
  d.name_notes.Notes = "notes";
  d.settings.TailSeconds = 0.1f;
  d.settings.Size = 4096;
  d.settings.OutputLevel = -3.0f;
  // The view is derived from the settings so that it agrees with them; the decoder refuses a view
  // whose size is not N, as a case below shows.
  d.view = SweepViewSettings(d.settings);
  d.result.N = 4096;
  // The file's length depends on both N and the harmonic size, as the check against
  // SweepFileSize(4096, 512) shows.
  d.result.harmonic_size = 512;
  d.result.linear.assign(4096, 0.0f);
  d.result.linear[3] = 0.5f;
  for (std::size_t k = 0; k < d.result.harmonics.size(); ++k)
    d.result.harmonics[k].assign(512, 0.001f * static_cast<float>(k + 1));
  d.result.overload = true;
  d.result.latency = 1234;
  return d;
}

TEST(SweepFile, ReadsBackWhatWasWritten) {
  test::TempDir dir;
  const SweepDocument d = Sample();
  SaveSweepFile(dir / "a.lsw", d);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.lsw"), SweepFileSize(4096, 512));
  const SweepDocument r = ReadSweepFile(dir / "a.lsw");
  // The name comes from the file's own name, since Sample never sets one.
  EXPECT_EQ(r.name_notes.Name, "a.lsw");
  EXPECT_EQ(r.name_notes.Notes, "notes");
  EXPECT_EQ(r.settings, d.settings);
  EXPECT_EQ(r.view, d.view);
  EXPECT_EQ(r.result, d.result);
  EXPECT_EQ(r.version, kProgramVersion);
}

// Each damaged copy that test::DamagedCopies derives from the good bytes must be refused with
// FileError, never decoded into a document.
TEST(SweepFile, DamagedCopiesAreRefused) {
  const std::vector<std::uint8_t> good = EncodeSweepFile(Sample());
  for (const test::DamagedFile& c : test::DamagedCopies(good, {772 + 20, kSweepDataOffset, 4096})) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(DecodeSweepFile(c.bytes), FileError);
  }
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  };
  // memcpy yields the value's four bytes in the host's byte order, ready to be pasted over the
  // good copy.
  auto f32 = [](float v) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto i32 = [](std::int32_t v) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  // Each case overwrites the bytes at one offset of an otherwise good copy, so the decoder must
  // check the values it reads and not only the file's length.
  const Case cases[] = {
      {"sweep of 100 s", 772 + 8, f32(100.0f)},
      {"f2 above half the rate", 772 + 4, f32(30000.0f)},
      {"view size not N", 836 + 36, i32(8192)},
      {"view in Ohm", 836 + 43, {5}},
      {"harmonic size 0", 1020, i32(0)},
      {"harmonic size beyond N", 1020, i32(8192)},
      {"harmonic size of another file", 1020, i32(1024)},
      {"NaN in the linear response", kSweepDataOffset + 40,
       f32(std::numeric_limits<float>::quiet_NaN())},
      {"infinity in a harmonic response", good.size() - 4,
       f32(std::numeric_limits<float>::infinity())},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = good;
    // Only as many bytes as the case holds are replaced, so the single-byte case changes just one
    // byte.
    std::memcpy(b.data() + c.at, c.bytes.data(), c.bytes.size());
    EXPECT_THROW(DecodeSweepFile(b), FileError) << c.what;
  }
}

TEST(SweepFile, TheLinearResponseOpensAsAnMlsDocument) {
  const SweepDocument d = Sample();
  const MlsDocument m = SweepLinearDocument(d);
  EXPECT_EQ(m.settings.Size, 4096);
  EXPECT_EQ(m.name_notes.Notes, "notes");
  // A pulse of 0.5 at sample 3: |H| = 0.5 at every bin, less its DC.
  for (int k : {1, 100, 2000})
    EXPECT_NEAR(std::hypot(m.arrays.spectrum_re[k], m.arrays.spectrum_im[k]), 0.5, 1e-3) << k;
}

}  // namespace
}  // namespace vorn
