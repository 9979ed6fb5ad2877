// Measurements in a virtual lab whose devices fail in the middle of the run: vorn-cli ends
// with exit status 1 and the reason, the file of the previous run stays byte for byte, and
// the same command works again once the device is back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli_support.h"

namespace vorn::test {
namespace {

struct FaultCase {
  const char* fault;  // VORN_LAB_FAULT
  std::vector<std::string> command;
  const char* out;     // the file the command writes (below the data root)
  const char* reason;  // in the message on standard error
};

const char* const kStopped = "The audio device stopped delivering samples";
const char* const kGone = "The audio device has gone";
const char* const kLost = "The audio stream lost samples (an overrun or underrun)";
const char* const kBoxLost = "The VORN Box stopped answering during the measurement";

class CliFault : public ::testing::TestWithParam<FaultCase> {};

// The fault for one run of the program (the runner passes the environment on).
CliResult RunWithFault(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                       const char* fault) {
  if (fault) ::setenv("VORN_LAB_FAULT", fault, 1);
  CliResult r = RunCli(scratch, args);
  ::unsetenv("VORN_LAB_FAULT");
  return r;
}

TEST_P(CliFault, EndsWithTheReasonKeepsThePreviousFileAndWorksAgain) {
  const FaultCase& c = GetParam();
  TempDir home, io;
  std::vector<std::string> args = {"--home", home.path().string(), "--backend", "sim"};
  for (const std::string& a : c.command) args.push_back(a == "OUT" ? (home / c.out).string() : a);
  const auto out = home / c.out;

  const CliResult first = RunWithFault(io.path(), args, nullptr);
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string before = ReadText(out);
  ASSERT_FALSE(before.empty());

  const CliResult failed = RunWithFault(io.path(), args, c.fault);
  EXPECT_EQ(failed.code, 1) << failed.out << failed.err;
  EXPECT_NE(failed.err.find(c.reason), std::string::npos) << failed.err;
  EXPECT_TRUE(ReadText(out) == before) << "the previous result was changed";

  const CliResult retry = RunWithFault(io.path(), args, nullptr);
  EXPECT_EQ(retry.code, 0) << retry.err;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFault,
    ::testing::Values(
        FaultCase{"stall", {"mls", "--size", "4k", "--out", "OUT"}, "m.mls", kStopped},
        FaultCase{"short", {"mls", "--size", "4k", "--out", "OUT"}, "m.mls", kStopped},
        FaultCase{"overrun", {"mls", "--size", "4k", "--out", "OUT"}, "m.mls", kLost},
        FaultCase{"unplug", {"mls", "--size", "4k", "--out", "OUT"}, "m.mls", kGone},
        FaultCase{"stall",
                  {"fft", "--size", "1024", "--averages", "8", "--out", "OUT"},
                  "f.fft",
                  kStopped},
        FaultCase{"overrun",
                  {"fft", "--size", "1024", "--averages", "8", "--out", "OUT"},
                  "f.fft",
                  kLost},
        FaultCase{
            "unplug", {"fft", "--size", "1024", "--averages", "8", "--out", "OUT"}, "f.fft", kGone},
        FaultCase{"box-garbage", {"calibrate", "level"}, "cal/levpci.cal", kBoxLost},
        FaultCase{"box-silent", {"calibrate", "level"}, "cal/levpci.cal", kBoxLost},
        FaultCase{"box-late", {"calibrate", "level"}, "cal/levpci.cal", kBoxLost},
        // A quiet output: the automatic ranging switches the box during the measurement.
        FaultCase{"box-garbage",
                  {"mls", "--size", "4k", "--autorange", "--level", "-30", "--out", "OUT"},
                  "m.mls",
                  kBoxLost}),
    [](const ::testing::TestParamInfo<FaultCase>& i) {
      std::string name =
          std::string(i.param.fault) + "_" + i.param.command[0] + "_" + std::to_string(i.index);
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(CliFault, AnUnknownFaultIsRefusedByName) {
  TempDir home, io;
  const CliResult r = RunWithFault(
      io.path(), {"--home", home.path().string(), "--backend", "sim", "devices"}, "sideways");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("Unknown lab fault \"sideways\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vorn::test
