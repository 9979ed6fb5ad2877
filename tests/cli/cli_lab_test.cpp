// vorn-cli's analyser, generator, device list and demonstration in the virtual lab, read
// against the levels the lab's devices must produce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "cli/cli_support.h"
#include "files/lab_notes.h"
#include "record_bytes.h"

namespace vorn::test {
namespace {

std::vector<std::string> Sim(const TempDir& home, const std::string& dut,
                             const std::vector<std::string>& args) {
  CalibrateLab(home);  // levels are read against their volts: the lab's board calibrated
  std::vector<std::string> all = {"--home", home.path().string(), "--backend", "sim", "--dut", dut};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

double Dbu(double volts) {
  return 20.0 * std::log10(volts / 0.775);
}

struct FftCase {
  const char* generator;
  const char* unit;
  std::size_t bin;  // of 4096 at 48 kHz (11.71875 Hz wide)
  double volts;     // rms the tone leaves in its bin
  double level;     // expected reading in the unit
  double level_tol;
};

// What a bin of the rectangular window keeps of a tone a third of a bin away from it.
const double kThirdBinScallop = std::sin(std::numbers::pi / 3) / (std::numbers::pi / 3);

class CliFft : public ::testing::TestWithParam<FftCase> {};

TEST_P(CliFft, ToneThroughTheWireIsSavedAtItsBinAndLevel) {
  const FftCase& c = GetParam();
  TempDir home, io;
  const auto out = io / "t.fft";
  const CliResult r = RunCli(
      io.path(), Sim(home, "wire",
                     {"fft", "--out", out.string(), "--generator", c.generator, "--unit", c.unit}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto pos = r.out.find("largest bin: ");
  ASSERT_NE(pos, std::string::npos) << r.out;
  std::size_t bin = 0;
  double hz = 0, level = 0;
  char unit[16] = {};
  ASSERT_EQ(std::sscanf(r.out.c_str() + pos, "largest bin: %zu (%lf Hz) %lf %15s", &bin, &hz,
                        &level, unit),
            4);
  EXPECT_EQ(bin, c.bin);
  EXPECT_NEAR(hz, c.bin * 11.71875, 0.01);
  EXPECT_STREQ(unit, c.unit);
  EXPECT_NEAR(level, c.level, c.level_tol);

  // The file: header, name, comment and settings, then the power spectra A and B and the
  // time blocks (N float32 each), the generator state and two display records.
  constexpr std::size_t n = 4096;
  const std::string bytes = ReadText(out);
  ASSERT_EQ(bytes.size(), 9784 + 16 * n + 8212);
  const float power = At<float>(bytes, 1028 + 4 * c.bin);
  EXPECT_NEAR(power, c.volts * c.volts, 0.01 * c.volts * c.volts);
  float block_peak = 0.0f;
  for (std::size_t i = 0; i < n; ++i)
    block_peak = std::max(block_peak, std::abs(At<float>(bytes, 1028 + 8 * n + 4 * i)));
  EXPECT_GT(block_peak, 1000.0f);  // the tone's time block is stored, not zeros
  // The comment says where the spectrum came from.
  const std::string mark = std::string(kLabMarkPrefix) + "wire";
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[516]), mark.size());
  EXPECT_EQ(bytes.substr(517, mark.size()), mark);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFft,
    ::testing::Values(
        FftCase{"sine:f=1500,level=-6", "dBu", 128, 0.775 * std::pow(10.0, -0.3), -6.0, 0.03},
        FftCase{"sine:f=750,level=0", "dBV", 64, 0.775, 20.0 * std::log10(0.775), 0.03},
        // 1000 Hz is bin 85 1/3: without a window
        // bin 85 holds sin(pi/3) / (pi/3) of it.
        FftCase{"sine:f=1000,level=0", "dBV", 85, 0.775 * kThirdBinScallop,
                20.0 * std::log10(0.775 * kThirdBinScallop), 0.03}));

struct GenerateCase {
  const char* dut;
  std::vector<std::string> extra;
  double level_a, level_b;  // dBu read back at the inputs
};

class CliGenerate : public ::testing::TestWithParam<GenerateCase> {};

TEST_P(CliGenerate, SineReadsBackThroughTheDevice) {
  const GenerateCase& c = GetParam();
  TempDir home, io;
  std::vector<std::string> args = {"generate", "--kind", "sine", "--seconds", "0.2"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const CliResult r = RunCli(io.path(), Sim(home, c.dut, args));
  ASSERT_EQ(r.code, 0) << r.err;
  for (char ch : {'A', 'B'}) {
    const std::string key = std::string("input ") + ch + ": ";
    const auto pos = r.out.find(key);
    ASSERT_NE(pos, std::string::npos) << r.out;
    double volts = 0, dbu = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + pos + key.size(), "%lf V rms (%lf dBu)", &volts, &dbu),
              2);
    EXPECT_NEAR(dbu, ch == 'A' ? c.level_a : c.level_b, 0.03) << ch;
    EXPECT_NEAR(Dbu(volts), dbu, 0.01) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliGenerate,
    ::testing::Values(GenerateCase{"wire", {}, 0.0, 0.0},
                      GenerateCase{"wire", {"--level", "-10"}, -10.0, -10.0},
                      // Channel A reads the device, B the generator itself.
                      GenerateCase{"lowpass1:fc=1000", {"--freq", "1000"}, -3.0103, 0.0}));

TEST(CliDevices, ReportsThePresenceTestOfTheChosenBackend) {
  TempDir home, io;
  const CliResult sim = RunCli(io.path(), Sim(home, "wire", {"devices"}));
  ASSERT_EQ(sim.code, 0) << sim.err;
  EXPECT_NE(sim.out.find("VIRTUAL LAB"), std::string::npos);
  EXPECT_NE(sim.out.find("capture devices:\n  "), std::string::npos) << sim.out;
  EXPECT_NE(sim.out.find("presence test error code: 0 (hardware present)"), std::string::npos);

  const CliResult none =
      RunCli(io.path(), {"--home", home.path().string(), "--backend", "none", "devices"});
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_NE(none.out.find("backend: none\n"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("(no-hardware mode)"), std::string::npos) << none.out;
  EXPECT_EQ(none.out.find("error code: 0 "), std::string::npos) << none.out;
}

TEST(CliDemo, MeasuresTheVirtualLoudspeakerIntoTheDataFolder) {
  TempDir home, io;
  const CliResult r = RunCli(io.path(), {"--home", home.path().string(), "demo"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("VIRTUAL LAB"), std::string::npos) << r.out;
  const auto file = home / "data/demo.mls";
  ASSERT_TRUE(std::filesystem::exists(file)) << r.out;
  EXPECT_EQ(std::filesystem::file_size(file), 956u + 16u * 16384u + 8212u);
  EXPECT_NE(r.out.find("saved: " + file.string() + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MLS 16K at 48 kHz"), std::string::npos) << r.out;
  const CliResult info = RunCli(io.path(), {"info", file.string()});
  ASSERT_EQ(info.code, 0) << info.err;
  const std::string dut = "highpass2:fc=60,q=0.9+lowpass2:fc=4000,q=0.6+delay:ms=0.9";
  EXPECT_EQ(JsonParser::Parse(info.out)["notes"].text,
            std::string(kLabMarkPrefix) + dut + "\r\nvorn-cli demo: " + dut);
}

}  // namespace
}  // namespace vorn::test
