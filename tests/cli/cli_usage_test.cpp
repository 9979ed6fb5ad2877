// vorn-cli's exit statuses for bad usage and its version report.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace vorn::test {
namespace {

// One bad command line: the arguments that follow the fixed --home pair, and a piece of text that
// stderr must contain.
struct UsageCase {
  std::vector<std::string> args;  // "@" stands for a file in the scratch folder
  const char* message;            // part of what stderr must say
};

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

// Each case runs against its own empty home and scratch folder. It must exit with status 2, state
// its reason, print the usage line and leave the "@" output file uncreated, even where a valid
// --out was given.
TEST_P(CliUsage, ExitsTwoWithTheReasonAndWritesNothing) {
  TempDir home, scratch;
  const auto out = scratch / "out.mls";
  std::vector<std::string> args = {"--home", home.path().string()};
  // Swaps each "@" for the scratch path of out.mls, so the last check can see whether a rejected
  // run wrote anything there.
  for (const std::string& a : GetParam().args) args.push_back(a == "@" ? out.string() : a);
  const CliResult r = RunCli(scratch.path(), args);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Checked separately from the case's message, so every rejection, whatever its cause, also shows
  // the usage text.
  EXPECT_NE(r.err.find("usage: vorn-cli"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The cases cover unknown commands, backends and options, options missing a value or a required
// partner, values that are out of range or not numbers, and checks across options such as --stop
// against --start. A --level of "nan" is refused by mls, sine and generate alike.
INSTANTIATE_TEST_SUITE_P(
    Table, CliUsage,
    ::testing::Values(
        UsageCase{{}, "usage:"}, UsageCase{{"bogus"}, "unknown command 'bogus'"},
        UsageCase{{"--backend", "foo", "version"}, "unknown backend 'foo'"},
        UsageCase{{"--dut"}, "--dut needs a value"},
        UsageCase{{"version", "--verbose", "1"}, "unknown option --verbose"},
        UsageCase{{"--backend", "sim", "mls"}, "--out is required"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--size", "3k"}, "--size wants"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--rate", "44100"}, "--rate wants"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--averages", "0"}, "--averages wants"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--averages", "two"},
                  "wants a whole number"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--start", "100", "--stop", "50"},
                  "--stop must lie after --start"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--level", "20"}, "--level wants"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--level", "nan"}, "--level wants"},
        UsageCase{{"--backend", "sim", "sine", "--out", "@", "--level", "nan"}, "--level wants"},
        UsageCase{
            {"--backend", "sim", "generate", "--kind", "sine", "--seconds", "1", "--level", "nan"},
            "--level wants"},
        UsageCase{{"--backend", "sim", "mls", "--out", "@", "--unit", "dBA"}, "--unit wants"},
        UsageCase{{"info"}, "info wants one file"},
        UsageCase{{"info", "a.mls", "b.mls"}, "info wants one file"},
        UsageCase{{"export", "a.mls", "--out", "@", "--mode", "3"}, "--mode wants"},
        UsageCase{{"export", "a.mls"}, "--out is required"},
        UsageCase{{"--backend", "sim", "fft", "--out", "@", "--size", "1000"}, "--size wants"},
        UsageCase{{"--backend", "sim", "fft", "--out", "@", "--generator", "square"},
                  "--generator wants"},
        UsageCase{{"--backend", "sim", "generate", "--kind", "noise", "--seconds", "1"},
                  "--kind wants"},
        UsageCase{{"--backend", "sim", "generate", "--kind", "sine"}, "--seconds is required"},
        UsageCase{{"--backend", "sim", "generate", "--kind", "sine", "--seconds", "0"},
                  "--seconds wants"},
        UsageCase{
            {"--backend", "sim", "generate", "--kind", "sine", "--freq", "100e6", "--seconds", "1"},
            "Frequency too high (at most 24000 Hz)"},
        UsageCase{{"--backend", "sim", "generate", "--kind", "twotone", "--level1", "500",
                   "--seconds", "1"},
                  "Level too high (Level 1 + Level 2 at most 100 %)"},
        UsageCase{{"--backend", "sim", "calibrate"}, "calibrate wants"},
        UsageCase{{"--backend", "sim", "calibrate", "fft"}, "calibrate wants"}));

// A good run gives status 0, stdout starting with "VORN " and a line naming the --home folder as
// data root, and nothing on stderr.
TEST(CliVersion, NamesTheProgramAndItsDataRoot) {
  TempDir home, scratch;
  const CliResult r = RunCli(scratch.path(), {"--home", home.path().string(), "version"});
  ASSERT_EQ(r.code, 0) << r.err;
  // rfind from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("VORN ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("data root: " + home.path().string() + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace vorn::test
