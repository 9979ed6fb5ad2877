// Impedance curves from measurement files.
#include <gtest/gtest.h>

#include "files/lab_notes.h"
#include "files/record_io.h"
#include "mls/mls_file.h"
#include "test_support.h"
#include "thiele_small/ts_source.h"
#include "ts_test_support.h"

namespace vorn::test {
namespace {

MlsDocument ImpedanceDocument() {
  return SpeakerMlsDocument(SpeakerParams{}, "woofer\r\nclamped");
}

TEST(TsSource, MlsImpedanceFileGivesItsCurve) {
  TempDir dir;
  const MlsDocument d = ImpedanceDocument();
  // Saving an Ohm measurement changes the extension to .mlsi, and the returned path is the one
  // actually written.
  const auto path = SaveMlsFile(dir / "w.mls", d);
  ASSERT_EQ(path.extension(), ".mlsi");
  std::string notes;
  const TSImpedanceCurve c = ReadImpedanceCurveFile(path, &notes);
  EXPECT_EQ(notes, "woofer\r\nclamped");
  // The reader rebuilds the log grid: f[i] = 20·q^i with q = (22339.2 / 20)^(1/2048). Point 0 is
  // at 20 Hz, and each point is about 0.34 % above the previous one.
  const double q = std::pow(22339.2 / 20.0, 1.0 / 2048.0);
  for (int i : {0, 1, 700, 2047}) {
    EXPECT_NEAR(c.f[i], 20.0 * std::pow(q, i), 1e-6 * c.f[i]);
    // Magnitudes come through exactly as stored.
    EXPECT_EQ(c.z[i], d.curve.Points[i]);
  }
  // Names from other systems keep their capitals.
  std::filesystem::copy_file(path, dir / "W.MLSI");
  EXPECT_EQ(ReadImpedanceCurveFile(dir / "W.MLSI").z[5], d.curve.Points[5]);
}

// A stepped-sine impedance file gives the magnitude curve it holds, also when it was saved
// while the window showed the phase (its stored curve then holds degrees).
TEST(TsSource, SteppedSineImpedanceFileGivesItsMagnitudeCurve) {
  TempDir dir;
  const SinMeasurement shown = SpeakerSinMeasurement(SpeakerParams{}, "woofer, stepped");
  for (const bool phase_shown : {false, true}) {
    SCOPED_TRACE(phase_shown ? "saved showing the phase" : "saved showing the magnitude");
    const SinMeasurement m = SpeakerSinMeasurement(SpeakerParams{}, "woofer, stepped", phase_shown);
    // A sine impedance file is saved with the extension .sini.
    const auto path = SaveSinFile(dir / (phase_shown ? "p.sin" : "m.sin"), m);
    ASSERT_EQ(path.extension(), ".sini");
    std::string notes;
    const TSImpedanceCurve c = ReadImpedanceCurveFile(path, &notes);
    EXPECT_EQ(notes, "woofer, stepped");
    // Both files are compared with the magnitude curve, including the one saved while the phase
    // was shown, so the reader must take magnitudes from the stored results, not from the phase
    // curve.
    const double q = std::pow(double{shown.curve.LastX} / shown.curve.FirstX, 1.0 / 2048.0);
    for (int i : {0, 1, 700, 2047}) {
      EXPECT_NEAR(c.f[i], shown.curve.FirstX * std::pow(q, i), 1e-6 * c.f[i]);
      EXPECT_EQ(c.z[i], shown.curve.Points[i]);
    }
    // The grid starts on the first step, whose value is the driver's |Z| there.
    EXPECT_NEAR(c.z[0], std::abs(SpeakerImpedance(SpeakerParams{}, 10.0)), 1e-4);
  }
  // Upper-case names are accepted for sine files as well.
  std::filesystem::copy_file(dir / "m.sini", dir / "M.SINI");
  EXPECT_EQ(ReadImpedanceCurveFile(dir / "M.SINI").z[5], shown.curve.Points[5]);
}

TEST(TsSource, OtherFilesAndCurvesAreRefusedWithTheReason) {
  TempDir dir;
  // Each helper builds a valid impedance file and applies one change, so each case is refused for
  // one reason only.
  auto saved = [&](const char* name, auto change) {
    MlsDocument d = ImpedanceDocument();
    change(d);
    const auto p = dir / name;
    SaveMlsFile(p, d);
    return p;
  };
  auto sine = [&](const char* name, auto change) {
    SinMeasurement m = SpeakerSinMeasurement(SpeakerParams{}, "");
    change(m);
    const auto p = dir / name;
    WriteFileAtomic(p, EncodeSinFile(m));
    return p;
  };
  auto cut = [&](const char* name, std::uintmax_t size) {
    const auto p = dir / name;
    WriteFileAtomic(p, EncodeSinFile(SpeakerSinMeasurement(SpeakerParams{}, "")));
    // The valid sine file is cut to 20000 bytes.
    std::filesystem::resize_file(p, size);
    return p;
  };
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  const Case cases[] = {
      {sine("dbv.sini", [](SinMeasurement& m) { m.settings.Unit = kSinDbv; }),
       "not measured in Ohm"},
      {sine("rel.sini", [](SinMeasurement& m) { m.settings.Relative = 1; }), "not measured in Ohm"},
      {sine("nan.sini", [](SinMeasurement& m) { m.curve.Points[3] = std::nanf(""); }),
       "not impedances"},
      {cut("short.sini", 20000), "57256"},
      {saved("dbv.mlsi", [](MlsDocument& d) { d.settings.Unit = kMlsDbv; }), "not measured in Ohm"},
      {saved("unit.mlsi", [](MlsDocument& d) { d.curve.UnitCode = kUnitDbv; }), "not an impedance"},
      {saved("lin.mlsi", [](MlsDocument& d) { d.curve.XKind = kXLin; }), "logarithmic"},
      {saved("empty.mlsi", [](MlsDocument& d) { d.curve.FirstX = 0.0f; }), "range is empty"},
      {saved("nan.mlsi", [](MlsDocument& d) { d.curve.Points[9] = std::nanf(""); }),
       "not impedances"},
      {saved("neg.mlsi", [](MlsDocument& d) { d.curve.Points[9] = -1.0f; }), "not impedances"},
      {saved("w.mls", [](MlsDocument& d) { d.settings.Unit = kMlsDbv; }), "Not an impedance file"},
      {dir / "w.sin", "Not an impedance file"},
      {dir / "missing.mlsi", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    try {
      ReadImpedanceCurveFile(c.path);
      // Reaching this line means the file was read without error. An exception other than
      // FileError escapes the try and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Parameters from curves the virtual lab made say so; those from measurements do not.
TEST(TsSource, CommentCarriesTheVirtualLabMarkOfTheFirstSimulatedSource) {
  // Both notes carry a lab mark, and lab_a also holds other text before it.
  const std::string lab_a = NotesOfMeasurement("bench 7", std::string("speaker:fs=50"));
  const std::string lab_b = NotesOfMeasurement("", std::string("speaker:fs=50,mass=10"));
  EXPECT_EQ(TsCommentOfSources({}), "");
  EXPECT_EQ(TsCommentOfSources({"measured", "also measured"}), "");
  // Only the first simulated source's mark is used, and it is prefixed by kLabMarkPrefix.
  EXPECT_EQ(TsCommentOfSources({lab_a, lab_b}), std::string(kLabMarkPrefix) + "speaker:fs=50");
  // Measured sources are skipped, so the mark comes from the first source that has one.
  EXPECT_EQ(TsCommentOfSources({"measured", lab_b}),
            std::string(kLabMarkPrefix) + "speaker:fs=50,mass=10");
}

}  // namespace
}  // namespace vorn::test
