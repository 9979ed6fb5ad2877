// vorn-cli export in the interchange formats, from measurements of the virtual lab.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "build_paths.h"
#include "cli/cli_support.h"
#include "interchange/frd.h"
#include "interchange/wav.h"
#include "mls/mls_file.h"

namespace vorn::test {
namespace {

class CliInterchange : public ::testing::Test {
 protected:
  // One MLS measurement of a first-order low-pass at 1 kHz.
  std::filesystem::path Measure(const char* dut, const char* unit) {
    const auto out = io_ / "m.mls";
    const CliResult r =
        RunCli(io_.path(), {"--home", home_.path().string(), "--backend", "sim", "--dut", dut,
                            "mls", "--out", out.string(), "--unit", unit});
    EXPECT_EQ(r.code, 0) << r.err;
    return std::string(unit) == "Ohm" ? io_ / "m.mlsi" : out;
  }
  CliResult Export(const std::filesystem::path& in, const std::filesystem::path& out,
                   std::vector<std::string> more) {
    std::vector<std::string> a = {"export", in.string(), "--out", out.string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(io_.path(), a);
  }
  TempDir home_, io_;
};

double ValueAt(const FrdTable& t, double f) {
  const FrdPoint* best = &t.points.front();
  for (const FrdPoint& p : t.points)
    if (std::abs(std::log(p.freq / f)) < std::abs(std::log(best->freq / f))) best = &p;
  return best->value;
}

TEST_F(CliInterchange, FrdOfALowPassShowsItsCorner) {
  const auto mls = Measure("lowpass1:fc=1000", "dBV");
  const CliResult r = Export(mls, io_ / "r.frd", {"--format", "frd", "--ppo", "96"});
  ASSERT_EQ(r.code, 0) << r.err;
  const FrdTable t = ReadFrdFile(io_ / "r.frd");
  EXPECT_GE(t.points.size(), 10u * 96);
  // |H| = 1 / sqrt(1 + (f/fc)^2): -3.010 dB at fc, -0.043 dB at fc / 10. The grid point
  // nearest 1 kHz lies within 1/192 octave of it.
  const double f1k = [&] {
    const FrdPoint* best = &t.points.front();
    for (const FrdPoint& p : t.points)
      if (std::abs(std::log(p.freq / 1000)) < std::abs(std::log(best->freq / 1000))) best = &p;
    return best->freq;
  }();
  const double expected = -10 * std::log10(1 + f1k * f1k / 1e6) + 10 * std::log10(1 + 0.01);
  EXPECT_NEAR(ValueAt(t, 1000) - ValueAt(t, 100), expected, 0.05);
}

TEST_F(CliInterchange, WavHoldsTheImpulseAndZmaTheImpedance) {
  const auto mls = Measure("wire", "dBV");
  ASSERT_EQ(Export(mls, io_ / "ir.wav", {"--format", "wav"}).code, 0);
  const MlsDocument d = ReadMlsFile(mls);
  const WavAudio w = ReadWav(io_ / "ir.wav");
  EXPECT_EQ(w.rate, d.settings.Rate);
  EXPECT_EQ(w.samples.at(0), d.arrays.impulse_re);

  const CliResult wrong = Export(mls, io_ / "x.zma", {"--format", "zma"});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("export it as FRD"), std::string::npos) << wrong.err;
  EXPECT_FALSE(std::filesystem::exists(io_ / "x.zma"));
  EXPECT_EQ(Export(mls, io_ / "x.frd", {"--format", "frd", "--ppo", "12"}).code, 2);
}

TEST_F(CliInterchange, CsvHasAHeaderRowAndTheTextExportsRows) {
  const auto mls = Measure("wire", "dBV");
  ASSERT_EQ(Export(mls, io_ / "m.csv", {"--format", "csv", "--step", "3"}).code, 0);
  ASSERT_EQ(Export(mls, io_ / "m.txt", {"--step", "3"}).code, 0);
  const std::string csv = ReadText(io_ / "m.csv"), txt = ReadText(io_ / "m.txt");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Freq [Hz],dBV,Phase [Deg]");
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  EXPECT_EQ(lines(csv), lines(txt));
}

TEST_F(CliInterchange, ImpulseThroughWavAndBackKeepsTheSpectrum) {
  const auto mls = Measure("lowpass1:fc=1000", "dBV");
  ASSERT_EQ(Export(mls, io_ / "ir.wav", {"--format", "wav"}).code, 0);
  const CliResult r = RunCli(
      io_.path(), {"import", (io_ / "ir.wav").string(), "--out", (io_ / "back.mls").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const MlsDocument a = ReadMlsFile(mls), b = ReadMlsFile(io_ / "back.mls");
  ASSERT_EQ(b.settings.Size, a.settings.Size);
  ASSERT_EQ(b.settings.Rate, a.settings.Rate);
  for (int i = 0; i < kCurvePoints; ++i)
    ASSERT_NEAR(b.curve.Points[i], a.curve.Points[i], 0.01) << i;

  // A rate the program does not measure at is resampled; a missing channel is refused.
  const CliResult other = RunCli(
      io_.path(),
      {"import", std::string(test::SourceDir()) + "/tests/interchange/fixtures/pcm16_44100.wav",
       "--out", (io_ / "r.mls").string()});
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_NE(other.out.find("resampled from 44100 Hz to 48000 Hz"), std::string::npos);
  EXPECT_EQ(ReadMlsFile(io_ / "r.mls").settings.Rate, 48000);
  const CliResult none = RunCli(io_.path(), {"import", (io_ / "ir.wav").string(), "--channel", "2",
                                             "--out", (io_ / "x.mls").string()});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no channel 2"), std::string::npos) << none.err;
}

// The README's speaker measured as an impedance in the virtual lab after the calibration:
// its parameters from the .mlsi and from the ZMA exported of it agree.
TEST_F(CliInterchange, ZmaOfAnImpedanceGivesTheSameThieleSmallParameters) {
  auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home_.path().string()});
    return RunCli(io_.path(), args);
  };
  ASSERT_EQ(cli({"--backend", "sim", "--dut", "wire", "calibrate", "mls"}).code, 0);
  const std::string dut = "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133";
  ASSERT_EQ(cli({"--backend", "sim", "--dut", dut, "mls", "--out", (io_ / "w.mls").string(),
                 "--unit", "Ohm", "--size", "16k"})
                .code,
            0);
  auto ts = [&](const std::filesystem::path& file) {
    const bool zma = file.extension() == ".zma";
    const CliResult r = cli({"ts", zma ? "--zma" : "--mls", file.string(), "--re", "6", "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    return JsonParser::Parse(r.out);
  };
  // The ZMA's points are interpolated onto the computation's grid, whose steps (1/205
  // octave) the frequencies are read at: the coarser the file, the more its straight lines
  // between points flatten the peak and move its -3 dB points. Finer than the measurement's
  // own grid, the file gives the measurement's parameters.
  struct Case {
    const char* ppo;
    double tolerance;  // relative
  };
  const Case cases[] = {{"48", 0.025}, {"96", 0.015}, {"384", 0.002}};
  const JsonValue from_mlsi = ts(io_ / "w.mlsi");
  const char* names[] = {"Fs", "Qms", "Qes", "Qts", "L 1kHz", "L 10kHz"};
  for (const Case& c : cases) {
    const auto zma = io_ / (std::string("w") + c.ppo + ".zma");
    ASSERT_EQ(Export(io_ / "w.mlsi", zma, {"--format", "zma", "--ppo", c.ppo}).code, 0);
    const JsonValue from_zma = ts(zma);
    EXPECT_EQ(from_zma["virtual_lab"].text, dut);
    for (const char* name : names) {
      const double a = from_mlsi["parameters"][name].number;
      const double b = from_zma["parameters"][name].number;
      EXPECT_NEAR(b, a, c.tolerance * a) << name << " at " << c.ppo << " points per octave";
      std::printf("[ zma      ] %3s ppo %-8s .mlsi %.4f  .zma %.4f  (%+.3f %%)\n", c.ppo, name, a,
                  b, 100.0 * (b / a - 1.0));
    }
  }
}

}  // namespace
}  // namespace vorn::test
