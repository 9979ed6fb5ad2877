// vorn-cli room: the parameters of a room measured by MLS in the virtual lab, as a table,
// as JSON and as a CSV file; files without an acoustic impulse response are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "cli/cli_support.h"

namespace vorn::test {
namespace {

// A member of the "Lin" object of the JSON.
double LinNumber(const std::string& json, const std::string& key) {
  // Finds the Lin band by its "band": "Lin" member and searches only the text after it. The first
  // matching key from there on is returned, so it must occur inside Lin's object.
  const auto lin = json.find("\"band\": \"Lin\"");
  EXPECT_NE(lin, std::string::npos) << json;
  std::smatch m;
  const std::string rest = json.substr(lin);
  // Captures digits, sign, dot and e as the number text, which std::stod then converts.
  EXPECT_TRUE(std::regex_search(rest, m, std::regex("\"" + key + "\": ([-0-9.e]+)"))) << key;
  return std::stod(m[1]);
}

TEST(CliRoom, ParametersOfAnMlsMeasurementOfTheLabsRoom) {
  TempDir home, io;
  const auto mls = io / "room.mls";
  // A 128k autoranged MLS of the lab room with t60=0.6, so the results can be checked against 0.6
  // s.
  CliResult r = RunCli(io.path(),
                       {"--home", home.path().string(), "--backend", "sim", "--dut", "room:t60=0.6",
                        "mls", "--size", "128k", "--autorange", "--out", mls.string()});
  ASSERT_EQ(r.code, 0) << r.err;

  r = RunCli(io.path(), {"room", mls.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The header must match exactly, each column padded to 16 characters.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "Band            EDT s           T20 s           T30 s           C50 dB          "
            "C80 dB          D50 %           Ts ms");
  EXPECT_NE(r.out.find("\n8k "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nLin "), std::string::npos) << r.out;

  const auto csv = io / "room.csv";
  // --json prints JSON on standard output, while --out writes CSV to room.csv.
  r = RunCli(io.path(), {"room", mls.string(), "--json", "--out", csv.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // T30 and T20 must be within 0.018 s (3% of 0.6 s); D50 must be within one point of 84.2%.
  EXPECT_NEAR(LinNumber(r.out, "t30_s"), 0.6, 0.018);
  EXPECT_NEAR(LinNumber(r.out, "t20_s"), 0.6, 0.018);
  EXPECT_NEAR(LinNumber(r.out, "d50_percent"), 84.2, 1.0);
  // 48 characters cover the whole CSV header line.
  EXPECT_EQ(ReadText(csv).substr(0, 48), "Band,EDT s,T20 s,T30 s,C50 dB,C80 dB,D50 %,Ts ms");
}

TEST(CliRoom, RefusesFilesWithoutAnAcousticImpulseResponse) {
  TempDir home, io;
  // z.mls is requested, but with --unit Ohm the file is read back as z.mlsi.
  const auto mls = io / "z.mls";
  CliResult r = RunCli(
      io.path(), {"--home", home.path().string(), "--backend", "sim", "--dut", "resistor:r=10",
                  "mls", "--size", "4k", "--unit", "Ohm", "--out", mls.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = RunCli(io.path(), {"room", (io / "z.mlsi").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("impedance measurement"), std::string::npos) << r.err;
  // No a.fft is written in this test, yet the expected refusal is about the missing impulse
  // response, not a missing file.
  r = RunCli(io.path(), {"room", (io / "a.fft").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("holds no impulse response"), std::string::npos) << r.err;
  // room without a file is a usage error, code 2.
  EXPECT_EQ(RunCli(io.path(), {"room"}).code, 2);
}

}  // namespace
}  // namespace vorn::test
