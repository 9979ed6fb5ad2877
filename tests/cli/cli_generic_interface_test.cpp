// vorn-cli with an ordinary audio interface: the virtual lab's generic variant (the notice
// before its calibration, the calibration answered on the terminal, overruns and an
// unplugged device), and ALSA's null device through real streams on this machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "cli/cli_support.h"

namespace vorn::test {
namespace {

const char* kNotice = "NOTE: Absolute levels are not calibrated";

std::vector<std::string> Lab(const TempDir& home, const std::string& interface,
                             const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--home", home.path().string(), "--backend",
                                  "sim",    "--interface",        interface};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

TEST(CliGenericInterface, NoticeUntilCalibratedAtTheTerminal) {
  TempDir home, io;
  const auto out = io / "wire.mls";
  const CliResult before = RunCli(io.path(), Lab(home, "generic", {"mls", "--out", out.string()}));
  ASSERT_EQ(before.code, 0) << before.err;
  EXPECT_NE(before.out.find("generic interface, DUT wire"), std::string::npos) << before.out;
  EXPECT_NE(before.out.find(kNotice), std::string::npos) << before.out;

  // Nothing typed: the cable prompt is cancelled and nothing is written.
  const CliResult cancelled = RunCli(io.path(), Lab(home, "generic", {"calibrate", "level"}));
  EXPECT_EQ(cancelled.code, 1);
  EXPECT_NE(cancelled.err.find("The level calibration was stopped"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home / "cal/levpci.cal"));

  // Enter at the cable prompt, then the voltmeter's reading of the 1 kHz tone (the lab's
  // output is 1.7371 V rms at full scale, the tone half of it).
  const CliResult cal =
      RunCli(io.path(), Lab(home, "generic", {"calibrate", "level"}), "\n0.8686\n");
  ASSERT_EQ(cal.code, 0) << cal.err;
  EXPECT_NE(cal.err.find("Connect a cable from the output"), std::string::npos) << cal.err;
  EXPECT_NE(cal.err.find("A 1 kHz tone is playing at the output"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(home / "cal/levpci.cal"), 632u);

  const CliResult after = RunCli(io.path(), Lab(home, "generic", {"mls", "--out", out.string()}));
  ASSERT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out.find(kNotice), std::string::npos) << after.out;
  // The board's lab does not take the interface's calibration, and says nothing of it.
  const CliResult board = RunCli(io.path(), Lab(home, "board", {"mls", "--out", out.string()}));
  EXPECT_EQ(board.out.find(kNotice), std::string::npos) << board.out;
}

TEST(CliGenericInterface, OverrunsAndUnplugEndTheMeasurementWithTheirMessage) {
  struct Case {
    const char* interface;
    const char* message;
  };
  for (const Case& c : {Case{"generic:xruns=3000", "lost samples (an overrun or underrun)"},
                        Case{"generic:unplug=3000", "The audio device has gone"},
                        Case{"generic:clock=2", "Unknown interface"}}) {
    TempDir home, io;
    const auto out = io / "m.mls";
    const CliResult r = RunCli(io.path(), Lab(home, c.interface, {"mls", "--out", out.string()}));
    EXPECT_EQ(r.code, 1) << c.interface;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.interface << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.interface;
  }
}

// ALSA's null device plays into nothing and records silence on a real clock: the whole path
// of an ordinary interface runs on it, end to end.
TEST(CliGenericInterface, NullDeviceMeasuresThroughRealAlsaStreams) {
  TempDir home, io;
  const auto out = io / "null.mls";
  const CliResult r =
      RunCli(io.path(), {"--home", home.path().string(), "--backend", "linux", "--device", "null",
                         "mls", "--out", out.string(), "--size", "4k"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("backend: linux, device null"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kNotice), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(out));

  const CliResult d = RunCli(io.path(), {"--home", home.path().string(), "--backend", "linux",
                                         "--device", "null", "devices"});
  ASSERT_EQ(d.code, 0) << d.err;
  EXPECT_NE(d.out.find("* null"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("48000"), std::string::npos) << d.out;
}

TEST(CliGenericInterface, DevicesUseStoresTheChoiceInTheSetup) {
  TempDir home, io;
  const CliResult r = RunCli(io.path(), {"--home", home.path().string(), "devices", "--use",
                                         "hw:CARD=USB", "--capture", "3,4", "--playback", "1,2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string setup = ReadText(home / "vornpci.stp");
  ASSERT_EQ(setup.size(), 1640u);
  EXPECT_EQ(setup[16 + 776], 11);
  EXPECT_EQ(setup.substr(16 + 777, 11), "hw:CARD=USB");
  EXPECT_EQ(setup[16 + 841], 3);
  EXPECT_EQ(setup[16 + 842], 4);
  EXPECT_EQ(setup[16 + 843], 3);  // channels 1 and 2
  EXPECT_EQ(RunCli(io.path(), {"--home", home.path().string(), "devices", "--capture", "3"}).code,
            2);
}

}  // namespace
}  // namespace vorn::test
