// The one writer of MLS measurements in other tools' formats: each format writes what its
// own pieces make of the measurement, and a format that cannot hold the measurement writes
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "interchange/mls_export_files.h"
#include "interchange/mls_interchange.h"
#include "interchange/wav.h"
#include "mls/mls_spectrum.h"
#include "test_support.h"

namespace vorn {
namespace {

// Two unequal samples make a response that is not flat. Peak, gate and window, then forward
// spectrum run in that order, so every export reads arrays that already hold a spectrum.
MlsDocument Impulse(std::uint8_t unit) {
  MlsDocument d;
  d.settings = DefaultMlsSettings();
  d.settings.Unit = unit;
  d.name_notes.Name = "tweeter";
  d.arrays.Resize(d.settings.Size);
  d.arrays.impulse_re[3] = 0.5f;
  d.arrays.impulse_re[4] = -0.125f;
  d.arrays.RecomputePeak();
  GateAndWindow(d.arrays, d.settings);
  ForwardSpectrum(d.arrays);
  return d;
}

// Read in binary, so line endings are compared byte for byte with the formatter's output.
std::string Text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each written file must equal what its pieces make when composed directly. as_displayed becomes
// MlsResponsePoints' third argument, ZMA differs from FRD only in the comment's flag, and gated is
// set after those two writes, so they use the option's default.
TEST(MlsExportFiles, EachFormatWritesWhatItsPiecesMake) {
  test::TempDir dir;
  const MlsDocument db = Impulse(kMlsDbv), ohm = Impulse(kMlsOhm);
  MlsFileExportOptions o;
  o.per_octave = 96;
  o.as_displayed = true;
  WriteMlsFile(db, MlsFileFormat::Frd, dir / "r.frd", o);
  EXPECT_EQ(Text(dir / "r.frd"),
            FormatFrd(MlsResponsePoints(db, 96, true), MlsExportComment(db, false)));
  WriteMlsFile(ohm, MlsFileFormat::Zma, dir / "z.zma", o);
  EXPECT_EQ(Text(dir / "z.zma"),
            FormatFrd(MlsResponsePoints(ohm, 96, true), MlsExportComment(ohm, true)));
  o.gated = true;
  WriteMlsFile(db, MlsFileFormat::Wav, dir / "g.wav", o);
  EXPECT_EQ(ReadWav(dir / "g.wav").samples[0], MlsImpulseSamples(db, true));
  EXPECT_EQ(ReadWav(dir / "g.wav").rate, db.settings.Rate);
  o.csv_mode = 2;
  WriteMlsFile(db, MlsFileFormat::Csv, dir / "t.csv", o);
  EXPECT_EQ(Text(dir / "t.csv"), CsvText(MlsExportTable(db, 2, 0, o.view)));
}

// Unit against format, points per octave (47 and 385 refused, while 48 and 96 pass in other tests)
// and CSV mode 3 are each refused.
TEST(MlsExportFiles, AFormatThatCannotHoldTheMeasurementWritesNothing) {
  struct Case {
    std::uint8_t unit;
    MlsFileFormat format;
    int per_octave;
    int csv_mode;
    const char* reason;
  };
  const Case cases[] = {
      {kMlsDbv, MlsFileFormat::Zma, 48, 0, "holds an impedance"},
      {kMlsOhm, MlsFileFormat::Frd, 48, 0, "holds a response"},
      {kMlsDbv, MlsFileFormat::Frd, 47, 0, "points per octave"},
      {kMlsOhm, MlsFileFormat::Zma, 385, 0, "points per octave"},
      {kMlsDbv, MlsFileFormat::Csv, 48, 3, "CSV mode"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    MlsFileExportOptions o;
    o.per_octave = c.per_octave;
    o.csv_mode = c.csv_mode;
    try {
      WriteMlsFile(Impulse(c.unit), c.format, dir / "out", o);
      ADD_FAILURE() << "written";
    } catch (const InterchangeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // All cases write to the same path, so this check after each one shows that a refused export
    // leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}

// Only lowercase names are known; "FRD" and any unknown name give nullopt.
TEST(MlsExportFiles, FormatNames) {
  EXPECT_EQ(MlsFileFormatNamed("frd"), MlsFileFormat::Frd);
  EXPECT_EQ(MlsFileFormatNamed("zma"), MlsFileFormat::Zma);
  EXPECT_EQ(MlsFileFormatNamed("wav"), MlsFileFormat::Wav);
  EXPECT_EQ(MlsFileFormatNamed("csv"), MlsFileFormat::Csv);
  EXPECT_EQ(MlsFileFormatNamed("txt"), std::nullopt);
  EXPECT_EQ(MlsFileFormatNamed("FRD"), std::nullopt);
}

}  // namespace
}  // namespace vorn
