// vorn-cli sweep in the virtual lab: the file it writes, its JSON description, the same
// response as the MLS command measures, the harmonics of a known nonlinearity in the
// distortion table, each response as WAV, and refused usage and files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli/cli_support.h"
#include "interchange/frd.h"
#include "interchange/wav.h"
#include "sweep/sweep_file.h"

namespace vorn::test {
namespace {

class CliSweep : public ::testing::Test {
 protected:
  CliResult Run(const std::string& dut, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.path().string(), "--backend", "sim", "--dut",
                                    dut};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  CliResult Sweep(const std::string& dut, const std::filesystem::path& out,
                  std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"sweep", "--out",  out.string(), "--seconds",
                                  "1",     "--tail", "0.4"};
    a.insert(a.end(), more.begin(), more.end());
    return Run(dut, a);
  }
  CliResult Export(const std::filesystem::path& in, const std::filesystem::path& out,
                   std::vector<std::string> more) {
    std::vector<std::string> a = {"export", in.string(), "--out", out.string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(io_.path(), a);
  }
  TempDir home_, io_;
};

TEST_F(CliSweep, WritesTheFileAndInfoDescribesIt) {
  const auto file = io_ / "s.lsw";
  const CliResult m = Sweep("lowpass1:fc=1000", file, {"--averages", "2", "--notes", "bench"});
  ASSERT_EQ(m.code, 0) << m.err;
  EXPECT_NE(m.out.find("VIRTUAL LAB"), std::string::npos) << m.out;
  // 1 s from 10 Hz to 22 kHz: harmonic responses of 1024 samples; N 16384 from the setup.
  EXPECT_EQ(std::filesystem::file_size(file), SweepFileSize(16384, 1024));
  const CliResult r = RunCli(io_.path(), {"info", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["kind"].text, "lsw");
  EXPECT_EQ(j["name"].text, "s.lsw");
  EXPECT_EQ(j["notes"].text.rfind("VIRTUAL LAB", 0), 0u) << j["notes"].text;
  EXPECT_EQ(j["settings"]["seconds"].number, 1);
  EXPECT_EQ(j["settings"]["averages"].number, 2);
  EXPECT_EQ(j["arrays"]["harmonic"].number, 1024);
}

// The same device by sweep and by MLS (16k, the sweep's N): their FRD exports agree.
TEST_F(CliSweep, ReadsAsTheMlsCommandReadsTheSameDevice) {
  const char* dut = "highpass2:fc=100,q=0.707+lowpass1:fc=5000";
  ASSERT_EQ(Sweep(dut, io_ / "s.lsw", {"--f1", "5", "--f2", "24000"}).code, 0);
  ASSERT_EQ(Run(dut, {"mls", "--out", (io_ / "m.mls").string(), "--size", "16k"}).code, 0);
  ASSERT_EQ(Export(io_ / "s.lsw", io_ / "s.frd", {"--format", "frd"}).code, 0);
  ASSERT_EQ(Export(io_ / "m.mls", io_ / "m.frd", {"--format", "frd"}).code, 0);
  const FrdTable s = ReadFrdFile(io_ / "s.frd"), m = ReadFrdFile(io_ / "m.frd");
  ASSERT_EQ(s.points.size(), m.points.size());
  int checked = 0;
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (s.points[i].freq < 20 || s.points[i].freq > 20000) continue;
    EXPECT_NEAR(s.points[i].value, m.points[i].value, 0.05) << s.points[i].freq;
    EXPECT_NEAR(std::remainder(s.points[i].phase - m.points[i].phase, 360.0), 0.0, 0.5)
        << s.points[i].freq;
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

TEST_F(CliSweep, DistortionTableAndWavOfEachResponse) {
  const auto file = io_ / "d.lsw";
  ASSERT_EQ(Sweep("distort:h3=0.1", file, {"--level", "0"}).code, 0);
  ASSERT_EQ(Export(file, io_ / "d.txt", {"--response", "distortion", "--step", "64"}).code, 0);
  // Near 1 kHz the 3rd harmonic reads h3 a^2 with a the output's peak over the stage's full
  // scale (about -12 dB at 0 dBu; the lab's board is a few percent off): -52 dB or so, the
  // 2nd far below.
  std::istringstream text(ReadText(io_ / "d.txt"));
  std::string line;
  bool seen = false;
  while (std::getline(text, line)) {
    double f, h2, h3;
    if (std::sscanf(line.c_str(), "%lf\t%lf\t%lf", &f, &h2, &h3) != 3 || f < 900 || f > 1200)
      continue;
    EXPECT_NEAR(h3, 20 * std::log10(0.1 * std::pow(10.0, -12.0 / 10)), 1.0) << line;
    EXPECT_LT(h2, h3 - 30) << line;
    seen = true;
  }
  EXPECT_TRUE(seen);
  for (const char* response : {"linear", "h2", "h3", "h4", "h5"}) {
    const auto wav = io_ / (std::string(response) + ".wav");
    ASSERT_EQ(Export(file, wav, {"--format", "wav", "--response", response}).code, 0) << response;
    const WavAudio a = ReadWav(wav);
    EXPECT_EQ(a.rate, 48000);
    EXPECT_EQ(a.samples[0].size(), std::string(response) == "linear" ? 16384u : 1024u) << response;
  }
}

TEST_F(CliSweep, BadUsageAndDamagedFilesAreRefused) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--seconds", "61"},
                                                {"--f1", "5000"},
                                                {"--averages", "0"},
                                                {"--align", "sideways"},
                                                {"--unit", "Ohm"},
                                                {"--level", "30"}}) {
    const CliResult r = Sweep("wire", io_ / "x.lsw", extra);
    EXPECT_EQ(r.code, 2) << extra[0];
    EXPECT_FALSE(std::filesystem::exists(io_ / "x.lsw"));
  }
  EXPECT_EQ(Run("wire", {"sweep", "--out", (io_ / "x.mls").string()}).code, 2);
  const auto file = io_ / "s.lsw";
  ASSERT_EQ(Sweep("wire", file).code, 0);
  EXPECT_EQ(Export(file, io_ / "h.frd", {"--format", "frd", "--response", "h2"}).code, 2);
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
  const CliResult info = RunCli(io_.path(), {"info", file.string()});
  EXPECT_EQ(info.code, 1);
  EXPECT_NE(info.err.find("Damaged sweep file"), std::string::npos) << info.err;
}

}  // namespace
}  // namespace vorn::test
