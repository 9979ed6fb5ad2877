// vorn-cli calibrate and port in the virtual lab: the files the procedures write, their
// progress on standard error, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_support.h"

namespace vorn::test {
namespace {

// Builds vorn-cli's arguments: the home directory in the given temporary directory and the backend
// ("sim", the virtual lab, unless given) come first, then the command's own arguments in their
// order.
std::vector<std::string> Sim(const TempDir& home, const std::vector<std::string>& args,
                             const std::string& backend = "sim") {
  std::vector<std::string> all = {"--home", home.path().string(), "--backend", backend};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// The level calibration alone writes levpci.cal (632 bytes), names its path on standard output and
// reports its progress on standard error; no MLS calibration runs, so no MLS file appears.
TEST(CliCalibrate, LevelWritesItsFileWithProgressOnStandardError) {
  TempDir home, io;
  const CliResult r = RunCli(io.path(), Sim(home, {"calibrate", "level"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto file = home / "cal/levpci.cal";
  EXPECT_EQ(std::filesystem::file_size(file), 632u);
  EXPECT_NE(r.out.find("written: " + file.string()), std::string::npos) << r.out;
  // A find at position 0 means the 0% line is the very first text on standard error.
  EXPECT_EQ(r.err.find("  0%  Proceeding with Level Calibration .....\n"), 0u) << r.err;
  EXPECT_NE(r.err.find(" 10%  Proceeding with Level Calibration .....  Calibrating input gains"),
            std::string::npos);
  EXPECT_NE(r.err.find("100%  Proceeding with Level Calibration .....\n"), std::string::npos);
  EXPECT_EQ(r.err.find("MLS"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home / "cal/mls480_12.cal"));
}

TEST(CliCalibrate, AllRunsTheLevelThenTheMlsCalibration) {
  TempDir home, io;
  const CliResult r = RunCli(io.path(), Sim(home, {"calibrate", "all"}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(home / "cal/levpci.cal"));
  // "all" writes one MLS calibration file per rate tag and order 12 to 16, 4 x 5 = 20 files, such
  // as cal/mls480_12.cal.
  for (const char* rate : {"480", "240", "120", "80"})
    for (int order = 12; order <= 16; ++order)
      EXPECT_TRUE(std::filesystem::exists(
          home / ("cal/mls" + std::string(rate) + "_" + std::to_string(order) + ".cal")))
          << rate << " " << order;
  // The level calibration's 100% line must come before the MLS calibration's first line, which
  // shows the order of the two procedures.
  const auto level_end = r.err.find("100%  Proceeding with Level Calibration");
  const auto mls_start = r.err.find("Proceeding with MLS Calibration");
  ASSERT_NE(level_end, std::string::npos);
  ASSERT_NE(mls_start, std::string::npos);
  EXPECT_LT(level_end, mls_start);
}

TEST(CliCalibrate, RefusalsAndFailures) {
  TempDir home, io;
  // A missing or unknown procedure name ends with exit status 2; a procedure that fails while
  // running ends with 1.
  EXPECT_EQ(RunCli(io.path(), Sim(home, {"calibrate"})).code, 2);
  EXPECT_EQ(RunCli(io.path(), Sim(home, {"calibrate", "sideways"})).code, 2);
  // With backend "none" there is no measurement board, so the level calibration fails and leaves
  // no levpci.cal behind.
  const CliResult none = RunCli(io.path(), Sim(home, {"calibrate", "all"}, "none"));
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("the level calibration failed: The level calibration needs the "
                          "measurement board"),
            std::string::npos)
      << none.err;
  EXPECT_FALSE(std::filesystem::exists(home / "cal/levpci.cal"));
}

TEST(CliPort, WritesTheOutputAndReadsTheInputs) {
  TempDir home, io;
  // Writing 0xA5 (165) and then setting bit 1 (+2) gives the reported output of 167.
  const CliResult r = RunCli(
      io.path(), Sim(home, {"port", "--lpt", "2", "--write", "0xA5", "--set-bit", "1", "--json"}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"port\": \"LPT2\", \"output\": 167, \"inputs\": [0, 0, 0, 0]}"),
            std::string::npos)
      << r.out;
  // 300 does not fit the port's byte and LPT3 is refused, both with status 2; without the board
  // ("none") the command fails with 1.
  EXPECT_EQ(RunCli(io.path(), Sim(home, {"port", "--write", "300"})).code, 2);
  EXPECT_EQ(RunCli(io.path(), Sim(home, {"port", "--lpt", "3"})).code, 2);
  EXPECT_EQ(RunCli(io.path(), Sim(home, {"port"}, "none")).code, 1);
}

}  // namespace
}  // namespace vorn::test
