// vorn-cli waterfall: a resonance measured by MLS in the virtual lab and turned into a
// cumulative spectral decay, the .wtf file it writes and what info and export make of it,
// the same resonance measured by sweep, file sets, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/cli_support.h"
#include "impulse/response_views.h"
#include "mls/mls_file.h"
#include "waterfall/wtf_file.h"

namespace vorn::test {
namespace {

class CliWaterfall : public ::testing::Test {
 protected:
  // Prefixes every run with this fixture's home. A non-empty dut also selects the simulated
  // backend with that device, which the measuring commands here use; waterfall, info and export
  // are run without it and only read files.
  CliResult Run(const std::vector<std::string>& args, const std::string& dut = "") {
    std::vector<std::string> all = {"--home", home_.path().string()};
    if (!dut.empty()) all.insert(all.end(), {"--backend", "sim", "--dut", dut});
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  // Gives paths inside io_, which is also the working folder RunCli gets, so outputs can be
  // checked afterwards.
  std::string In(const std::string& name) const { return (io_ / name).string(); }
  TempDir home_, io_;
};

TEST_F(CliWaterfall, ResonanceFromTheLabToWtfInfoAndExport) {
  const CliResult m =
      Run({"mls", "--out", In("hp.mls"), "--size", "16k", "--autorange"}, "highpass2:fc=1000,q=10");
  ASSERT_EQ(m.code, 0) << m.err;
  // --shift 0.5 and --spectra 20 set the slice step and count; the JSON report echoes them back as
  // step and spectra.
  const CliResult w = Run({"waterfall", "--mls", In("hp.mls"), "--out", In("hp.wtf"), "--shift",
                           "0.5", "--spectra", "20", "--json"});
  ASSERT_EQ(w.code, 0) << w.err;
  const JsonValue j = JsonParser::Parse(w.out);
  EXPECT_EQ(j["mode"].text, "CSD");
  EXPECT_EQ(j["spectra"].number, 20);
  EXPECT_NEAR(j["step"].number, 0.5, 1e-6);
  EXPECT_EQ(j["rise_samples"].number, 50);
  EXPECT_EQ(j["virtual_lab"].text, "highpass2:fc=1000,q=10");

  // The size is a fixed 2124 bytes (260 + 512 + 1352) plus 8212 for each of the 21 curves, one
  // more than --spectra asked for.
  EXPECT_EQ(std::filesystem::file_size(In("hp.wtf")), 260u + 512u + 1352u + 21u * 8212u);
  const WtfDocument d = ReadWtfFile(In("hp.wtf"));
  // 2.73 dB per ms at 1 kHz, from the slice whose ramp lies wholly inside the impulse on
  // (slice 17 starts at sample 72, past the 50-sample rise): 10 slices of 0.5 ms.
  const auto at_1k = [&](int n) {
    const TCurveRecord& c = d.curves[n];
    // Places 1 kHz on the curve's log-spaced grid of 2048 steps from FirstX to LastX and rounds to
    // the nearest point. For a 20 Hz to 20 kHz curve, 2048 × ln 50 / ln 1000 ≈ 1159.8 gives point
    // 1160.
    const double x = 2048.0 * std::log(1000.0 / c.FirstX) / std::log(double(c.LastX) / c.FirstX);
    return c.Points[static_cast<int>(std::lround(x))];
  };
  // Curves run backward in time, with curves[20] the first slice, and slice 17 starting at sample
  // 72 means 24 samples per step. The expected drop is therefore 5 × 2.73 = 13.65 dB, allowed to
  // be 10% off.
  EXPECT_NEAR(at_1k(17) - at_1k(7), 5 * 2.73, 0.1 * 5 * 2.73);

  const CliResult info = Run({"info", In("hp.wtf")});
  ASSERT_EQ(info.code, 0) << info.err;
  const JsonValue i = JsonParser::Parse(info.out);
  EXPECT_EQ(i["kind"].text, "wtf");
  EXPECT_EQ(i["name"].text, "hp.wtf");
  // info reports the Spectra setting of 20 while counting 21 curve arrays, and its notes carry the
  // device text from the measurement.
  EXPECT_EQ(i["settings"]["Spectra"].number, 20);
  EXPECT_EQ(i["arrays"]["curves"].number, 21);
  EXPECT_NE(i["notes"].text.find("highpass2"), std::string::npos);

  const CliResult ex = Run({"export", In("hp.wtf"), "--out", In("hp.txt"), "--step", "4"});
  ASSERT_EQ(ex.code, 0) << ex.err;
  // --step 4 keeps every fourth grid point, giving 512 data rows plus one more line.
  EXPECT_EQ(TextLines(ReadText(In("hp.txt"))).size(), 1u + 512u);

  // ETF, and the reference making the first spectrum 0 dB.
  const CliResult etf = Run({"waterfall", "--mls", In("hp.mls"), "--out", In("etf.wtf"), "--mode",
                             "etf", "--reference", "--spectra", "2"});
  ASSERT_EQ(etf.code, 0) << etf.err;
  const WtfDocument e = ReadWtfFile(In("etf.wtf"));
  EXPECT_EQ(e.settings.Mode, kWtfEtf);
  EXPECT_EQ(e.settings.Spectra, 3);  // 2 becomes 3
  // Exact equality, not near: once Spectra is 3, the first spectrum is curves[3].
  for (float p : e.curves[3].Points) ASSERT_EQ(p, 0.0f);
}

// The resonance measured by `vorn-cli sweep` gives the waterfall `vorn-cli mls` gives:
// every point within 0.05 dB from 100 Hz to 15 kHz while within 40 dB of the top. A set of
// sweep files makes a file-set waterfall.
TEST_F(CliWaterfall, SweepFileGivesTheMlsWaterfall) {
  const std::string dut = "highpass2:fc=1000,q=10";
  ASSERT_EQ(Run({"mls", "--out", In("hp.mls"), "--size", "16k", "--autorange"}, dut).code, 0);
  const CliResult sweep = Run({"sweep", "--out", In("hp.lsw"), "--size", "16k", "--f1", "5", "--f2",
                               "24000", "--seconds", "1", "--tail", "0.4", "--autorange"},
                              dut);
  ASSERT_EQ(sweep.code, 0) << sweep.err;
  const std::vector<std::string> common = {"--shift", "0.5", "--spectra", "20", "--json"};
  // Builds a waterfall run from one input option and keeps shift, spectra and --json the same, so
  // both files are sliced alike.
  auto waterfall = [&](const std::string& option, const std::string& in, const std::string& out) {
    std::vector<std::string> args = {"waterfall", option, In(in), "--out", In(out)};
    args.insert(args.end(), common.begin(), common.end());
    return Run(args);
  };
  const CliResult wm = waterfall("--mls", "hp.mls", "m.wtf");
  ASSERT_EQ(wm.code, 0) << wm.err;
  const CliResult ws = waterfall("--lsw", "hp.lsw", "s.wtf");
  ASSERT_EQ(ws.code, 0) << ws.err;
  const JsonValue j = JsonParser::Parse(ws.out);
  EXPECT_EQ(j["mode"].text, "CSD");
  EXPECT_EQ(j["virtual_lab"].text, dut);
  const WtfDocument m = ReadWtfFile(In("m.wtf")), s = ReadWtfFile(In("s.wtf"));
  ASSERT_EQ(s.curves.size(), 21u);
  // Equal ZStep shows that both inputs gave the same slice spacing in time.
  EXPECT_EQ(s.settings.ZStep, m.settings.ZStep);
  double worst = 0.0;
  for (int n = 0; n <= 20; ++n)
    for (int i = 0; i < kCurvePoints; ++i) {
      const double f = GridFrequency(m.curves[n].FirstX, m.curves[n].LastX, i);
      // Only points from 100 Hz to 15 kHz, and only where the MLS waterfall is at or above -40 dB,
      // count toward the worst difference.
      if (f < 100.0 || f > 15000.0 || m.curves[n].Points[i] < -40.0f) continue;
      worst = std::max<double>(worst, std::abs(m.curves[n].Points[i] - s.curves[n].Points[i]));
    }
  EXPECT_LT(worst, 0.05);

  // Two sweep files of a set, 0.5 and 1.0: file-set slices of their linear responses.
  std::filesystem::copy_file(In("hp.lsw"), In("hp ms 50.lsw"));
  std::filesystem::copy_file(In("hp.lsw"), In("hp ms 100.lsw"));
  const CliResult set =
      Run({"waterfall", "--set", In("hp"), "--ext", ".lsw", "--out", In("set.wtf"), "--json"});
  ASSERT_EQ(set.code, 0) << set.err;
  const WtfDocument d = ReadWtfFile(In("set.wtf"));
  // Two identical copies form the set. Two files give Spectra 1, and both curves hold the same
  // points.
  EXPECT_EQ(d.settings.Mode, kWtfFile);
  EXPECT_EQ(d.settings.Spectra, 1);
  EXPECT_EQ(d.curves[0].Points, d.curves[1].Points);

  // Giving both --mls and --lsw is a usage error (status 2). An .mls file handed to --lsw fails
  // while running (status 1) and leaves no output.
  const CliResult both =
      Run({"waterfall", "--mls", In("hp.mls"), "--lsw", In("hp.lsw"), "--out", In("x.wtf")});
  EXPECT_EQ(both.code, 2);
  EXPECT_NE(both.err.find("exactly one"), std::string::npos) << both.err;
  const CliResult wrong = Run({"waterfall", "--lsw", In("hp.mls"), "--out", In("x.wtf")});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_FALSE(std::filesystem::exists(In("x.wtf")));
}

TEST_F(CliWaterfall, FileSets) {
  // Creates four synthetic 4096-point files named 1500 to 6000, with flat curves of -3, -6, -9 and
  // -12 dB.
  for (int i = 1; i <= 4; ++i) {
    MlsDocument d;
    d.settings.Size = 4096;
    d.settings.WindowStop = 4095;
    d.arrays.Resize(4096);
    d.curve.FirstX = 20.0f;
    d.curve.LastX = 20000.0f;
    d.curve.Points.fill(-3.0f * i);
    SaveMlsFile(io_ / ("spk deg " + std::to_string(i * 1500) + ".mls"), d);
  }
  // The files share the root "spk", the middle word "deg" and a trailing number.
  const std::string root = In("spk");
  const CliResult r = Run({"waterfall", "--set", root, "--middle", "deg", "--ext", ".mls", "--out",
                           In("set.wtf"), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const WtfDocument d = ReadWtfFile(In("set.wtf"));
  EXPECT_EQ(d.settings.Mode, kWtfFile);
  // Four files give Spectra 3, one less than the file count, and curves[3] holds the first file.
  EXPECT_EQ(d.settings.Spectra, 3);
  EXPECT_EQ(d.settings.ZStep, 15.0f);
  EXPECT_EQ(d.settings.StartFreq, 20.0f);
  // Levels are shifted so the first file reads 0 dB: -3 becomes 0 and -12 becomes -9.
  EXPECT_EQ(d.curves[3].Points[100], 0.0f);   // the first file, the loudest
  EXPECT_EQ(d.curves[0].Points[100], -9.0f);  // the last

  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Status 2 marks rejected arguments. Status 1 marks failures met with files, such as a missing
  // one or a set that matches nothing.
  const std::vector<Case> cases = {
      {{"--set", In("spk"), "--middle", "deg", "--ext", ".txt", "--out", In("x.wtf")},
       2,
       "--ext wants .mls, .sin or .lsw"},
      {{"--set", In("nothing"), "--ext", ".mls", "--out", In("x.wtf")}, 1, "Incorrect File Set"},
      {{"--set", root, "--middle", "deg", "--ext", ".mls", "--z-stop", "90", "--out", In("x.wtf")},
       2,
       "Invalid Z-Stop"},
      {{"--set", root, "--middle", "deg", "--ext", ".mls", "--spectra", "5", "--out", In("x.wtf")},
       2,
       "--spectra goes with --mls or --lsw"},
      {{"--mls", In("none.mls"), "--out", In("x.wtf")}, 1, "none.mls"},
      {{"--mls", In("a.mls"), "--set", root, "--out", In("x.wtf")}, 2, "exactly one"},
      {{"--mls", In("a.mls")}, 2, "--out"},
      {{"--mls", In("a.mls"), "--out", In("x.wtf"), "--mode", "file"}, 2, "csd or etf"},
  };
  // Each case is prefixed with the waterfall command, and its message is printed on failure to
  // tell the cases apart.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"waterfall"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult x = Run(args);
    EXPECT_EQ(x.code, c.code) << c.message << "\n" << x.err;
    EXPECT_NE(x.err.find(c.message), std::string::npos) << x.err;
  }
  // A set with one file missing in its middle.
  std::filesystem::remove(io_ / "spk deg 3000.mls");
  const CliResult gap =
      Run({"waterfall", "--set", root, "--middle", "deg", "--ext", ".mls", "--out", In("gap.wtf")});
  // A gap in the number sequence fails with status 1 and writes no gap.wtf.
  EXPECT_EQ(gap.code, 1);
  EXPECT_NE(gap.err.find("Unable to load file"), std::string::npos) << gap.err;
  EXPECT_FALSE(std::filesystem::exists(In("gap.wtf")));
}

TEST_F(CliWaterfall, DamagedWtfFilesAreRefusedByInfoAndExport) {
  // Zero bytes, sized as the fixed part plus one curve block, written as a .wtf file.
  std::vector<std::uint8_t> junk(2124 + 8212, 0);
  WriteFileAtomic(In("junk.wtf"), junk);
  const CliResult i = Run({"info", In("junk.wtf")});
  // Both readers refuse it with status 1, and export leaves no text file behind.
  EXPECT_EQ(i.code, 1);
  const CliResult e = Run({"export", In("junk.wtf"), "--out", In("j.txt")});
  EXPECT_EQ(e.code, 1);
  EXPECT_FALSE(std::filesystem::exists(In("j.txt")));
}

}  // namespace
}  // namespace vorn::test
