// vorn-cli's multi-meter and LCR meter in the virtual lab, and its .met files through info
// and export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "cli/cli_support.h"
#include "record_bytes.h"

namespace vorn::test {
namespace {

// Calibrates the lab's board in `home` before every run, so readings are in absolute volts. The
// caller's arguments go after `meter --json`, so they are meter options, and the command runs with
// `io` as its directory.
CliResult Meter(const TempDir& home, const TempDir& io, const std::string& dut,
                std::vector<std::string> args) {
  CalibrateLab(home);  // absolute levels: the lab's board calibrated
  std::vector<std::string> all = {
      "--home", home.path().string(), "--backend", "sim", "--dut", dut, "meter", "--json"};
  all.insert(all.end(), args.begin(), args.end());
  return RunCli(io.path(), all);
}

// Readings whose answer is known: the level of the generator's tone, the harmonic of a
// quadratic term at full scale (1 %), the sum and difference tones of two tones through it
// (sqrt 2 x 2 h2 a1 a2 against sqrt(a1^2 + a2^2) for a1 = 0.8, a2 = 0.2: 0.546 %), and the
// lab's components behind the 149.65 ohm divider after the step search.
TEST(CliMeter, ReadingsOfTheVirtualLab) {
  // The IMD row's expectation is d = sqrt(2) x 2 x 0.01 x 0.8 x 0.2 ≈ 0.004525 and t = hypot(0.8,
  // 0.2) ≈ 0.8246, so 100 d / (d + t) ≈ 0.546 %, the display text that row checks.
  const double d = std::sqrt(2.0) * 2 * 0.01 * 0.8 * 0.2, t = std::hypot(0.8, 0.2);
  // Each row is one meter run and its expected JSON. `tolerance` is absolute, in the row's unit.
  struct Case {
    const char* dut;
    std::vector<std::string> args;
    const char* unit;
    double value, tolerance;
    const char* display;  // "" to skip
    int ticks;            // 0 to skip
  } cases[] = {
      {"wire",
       {"--range", "1", "--generator", "sine:f=1000,level=2.2139", "--integration", "fast"},
       "Vrms",
       1.0,
       0.001,
       "1.000",
       2},
      {"wire",
       {"--range", "1", "--generator", "sine:f=1000,level=2.2139", "--unit", "dBV"},
       "dBV",
       0.0,
       0.005,
       "0.00",
       4},
      {"wire",
       {"--range", "1", "--generator", "sine:f=1000,level=2.2139", "--unit", "dBu", "--integration",
        "fast", "--seconds", "1"},
       "dBu",
       2.2139,
       0.003,
       "2.21",
       8},
      {"distort:h2=0.01",
       {"--range", "2", "--parameter", "thd", "--generator", "sine:level=12", "--integration",
        "fast"},
       "%",
       1.0,
       0.02,
       "1.000",
       0},
      {"wire",
       {"--range", "2", "--parameter", "imd", "--generator", "2sin:level=12"},
       "%",
       0.0,
       0.002,
       "",
       0},
      {"distort:h2=0.01",
       {"--range", "2", "--parameter", "imd", "--generator", "2sin:level=12"},
       "%",
       100.0 * d / (d + t),
       0.01,
       "0.546",
       0},
      {"resistor:r=100", {"--parameter", "resistance"}, "Ohm", 100.0, 0.5, "", 2},
      {"capacitor:c=1e-6", {"--parameter", "capacitance"}, "uF", 1.0, 0.01, "", 4},
      {"inductor:l=1e-3,r=0.5", {"--parameter", "inductance"}, "mH", 1.0, 0.01, "", 3},
  };
  // One home and io serve all nine cases, so each case's Meter call calibrates the same home again
  // before it reads.
  TempDir home, io;
  for (const Case& c : cases) {
    // Several cases share a dut, so the trace adds the last argument, for example "wire fast"
    // against "wire dBV".
    SCOPED_TRACE(std::string(c.dut) + " " + c.args.back());
    const CliResult r = Meter(home, io, c.dut, c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    // Parsing starts at the first '{', so any text the command prints before its JSON is ignored.
    const std::string json = r.out.substr(r.out.find('{'));
    const JsonValue j = JsonParser::Parse(json);
    EXPECT_EQ(j["unit"].text, c.unit);
    EXPECT_NEAR(j["value"].number, c.value, c.tolerance) << json;
    // An empty display string has '\0' as its first character, which skips this check for that
    // row.
    if (*c.display) {
      EXPECT_EQ(j["display"].text, c.display);
    }
    if (c.ticks) {
      EXPECT_EQ(j["ticks"].number, c.ticks);
    }
    // No case drives the meter into overload, the THD and IMD rows included at range 2 with a
    // level-12 generator.
    EXPECT_FALSE(j["overload"].boolean);
  }
}

TEST(CliMeter, OpenInputReadsRangeAndTheFileKeepsTheReading) {
  TempDir home, io;
  const auto met = io / "open.met";
  CliResult r = Meter(home, io, "wire", {"--parameter", "resistance", "--out", met.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // An open wire asked for resistance reads "RANGE" on the display and sets the range flag, not a
  // number.
  JsonValue j = JsonParser::Parse(r.out.substr(r.out.find('{')));
  EXPECT_EQ(j["display"].text, "RANGE");
  EXPECT_TRUE(j["range"].boolean);

  r = RunCli(io.path(), {"info", met.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["kind"].text, "met");
  EXPECT_EQ(j["name"].text, "open.met");
  EXPECT_EQ(j["settings"]["parameter"].text, "Resistance");
  EXPECT_EQ(j["settings"]["integration"].text, "Fast");
  // rfind with position 0 only matches at the start, so this checks that the notes begin with the
  // lab's mark.
  EXPECT_EQ(j["notes"].text.rfind("VIRTUAL LAB", 0), 0u);
  EXPECT_EQ(ReadText(met).size(), 1600u);
}

TEST(CliMeter, ExportIsTheWindowsTextExport) {
  TempDir home, io;
  const auto met = io / "r.met";
  ASSERT_EQ(
      Meter(home, io, "resistor:r=100", {"--parameter", "resistance", "--out", met.string()}).code,
      0);
  // No --format is given, so the export is the plain text one of a .met file: a reading line and a
  // frequency line.
  const CliResult r = RunCli(io.path(), {"export", met.string(), "--out", (io / "r.txt").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = TextLines(ReadText(io / "r.txt"));
  ASSERT_EQ(lines.size(), 2u);
  // The label is padded to 17 columns and the number starts at column 17, followed by its unit.
  EXPECT_EQ(lines[0].substr(0, 17), "RESISTANCE       ");
  EXPECT_NEAR(std::stod(lines[0].substr(17)), 100.0, 0.5);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " Ohm");
  EXPECT_EQ(lines[1], "FREQUENCY        1000 Hz");
  // --mode 1 is refused with the usage status 2 for a meter file.
  EXPECT_EQ(
      RunCli(io.path(), {"export", met.string(), "--out", (io / "x.txt").string(), "--mode", "1"})
          .code,
      2);
}

// The lab's own board, not level-calibrated, reads a 100 ohm resistor about 2 % high; after
// `calibrate sine` the LCR meter divides by the board's loop and reads it exactly.
TEST(CliMeter, SinusoidalCalibrationCorrectsTheLcrMeter) {
  TempDir home, io;
  // This run does not call CalibrateLab, so the first reading comes from a board without level
  // calibration.
  const auto resistance = [&] {
    const CliResult r =
        RunCli(io.path(), {"--home", home.path().string(), "--backend", "sim", "--dut",
                           "resistor:r=100", "meter", "--json", "--parameter", "resistance"});
    EXPECT_EQ(r.code, 0) << r.err;
    return JsonParser::Parse(r.out.substr(r.out.find('{')))["value"].number;
  };
  // Before `calibrate sine`, the reading is more than 1 ohm away from 100.
  EXPECT_GT(std::abs(resistance() - 100.0), 1.0);
  // The calibration is stored in the same home, so the second resistance() call picks it up.
  const CliResult cal = RunCli(io.path(), {"--home", home.path().string(), "--backend", "sim",
                                           "--dut", "wire", "calibrate", "sine"});
  ASSERT_EQ(cal.code, 0) << cal.err;
  EXPECT_NEAR(resistance(), 100.0, 0.1);
}

TEST(CliMeter, BadUsageAndDamagedFiles) {
  TempDir home, io;
  // Each option list must fail with the usage status 2. Every list has at least two entries, which
  // the trace below needs.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--parameter", "speed"},
                                             {"--unit", "dBSPL"},
                                             {"--channel", "C"},
                                             {"--integration", "medium"},
                                             {"--range", "5"},
                                             {"--parameter", "resistance", "--generator", "sine"},
                                             {"--generator", "2sin:l1=90,l2=20"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    EXPECT_EQ(Meter(home, io, "wire", args).code, 2);
  }
  const auto met = io / "r.met";
  ASSERT_EQ(
      Meter(home, io, "resistor:r=100", {"--parameter", "resistance", "--out", met.string()}).code,
      0);
  std::string bytes = ReadText(met);
  // Cut to 1000 of the file's 1600 bytes.
  std::ofstream(io / "cut.met", std::ios::binary) << bytes.substr(0, 1000);
  // This copy keeps all 1600 bytes but puts 12345 into the 32-bit field at offset 772 + 12. Both
  // damaged copies must fail info with status 1 and a message naming a meter file.
  Put<std::uint32_t>(bytes, 772 + 12, 12345);
  std::ofstream(io / "size.met", std::ios::binary) << bytes;
  for (const char* name : {"cut.met", "size.met"}) {
    const CliResult r = RunCli(io.path(), {"info", (io / name).string()});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find("meter file"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vorn::test
