// vorn-cli sine and calibrate sine in the virtual lab: known devices read from the saved
// files against their analytic responses; info and export of .sin/.sini files, also as FRD
// and ZMA.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "build_paths.h"
#include "cli/cli_support.h"
#include "hardware/virtual_lab.h"
#include "interchange/frd.h"
#include "sine/sine_file.h"

namespace vorn::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Fixture with one calibrated home shared by the whole suite through the static home_, while each
// test gets its own io_ directory.
class CliSine : public ::testing::Test {
 protected:
  // Runs once per suite: calibrates the lab board, then "calibrate sine" with the wire device must
  // exit 0, print "written: ", show its 90% progress line on standard error and leave
  // cal/sinpci.cal.
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempDir>();
    CalibrateLab(*home_);  // absolute levels: the lab's board calibrated
    const CliResult r = RunCli(home_->path(), Args("wire", {"calibrate", "sine"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("written: "), std::string::npos);
    EXPECT_NE(r.err.find(" 90%  Proceeding with Sinusoidal Calibration ....."), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(home_->path() / "cal" / "sinpci.cal"));
  }
  // Releases the shared home after the last test of the suite.
  static void TearDownTestSuite() { home_.reset(); }
  // Prefixes the shared home, the sim backend and the device under test to any command.
  static std::vector<std::string> Args(const std::string& dut, std::vector<std::string> args) {
    std::vector<std::string> all = {"--home", home_->path().string(), "--backend", "sim", "--dut",
                                    dut};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // Runs a sweep into `name` and reads the file back through the window's reader.
  SinMeasurement Sweep(const std::string& dut, const std::string& name,
                       std::vector<std::string> options) {
    std::vector<std::string> args = {"sine", "--out", (io_ / name).string()};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = RunCli(io_.path(), Args(dut, args));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("calibrated"), std::string::npos) << r.out;
    // "calibrated" is also a substring of "uncalibrated", so this second check is what rules out
    // the uncalibrated report.
    EXPECT_EQ(r.out.find("uncalibrated"), std::string::npos) << r.out;
    // Standard error is no terminal here: no progress bar.
    EXPECT_EQ(r.err.find('#'), std::string::npos) << r.err;
    const auto saved = r.out.find("saved: ");
    EXPECT_NE(saved, std::string::npos);
    // 7 is the length of "saved: ". The path runs to the end of that line, so the file is read
    // under the name the CLI chose, e.g. .sini for Ohm.
    const std::string path = r.out.substr(saved + 7, r.out.find('\n', saved) - saved - 7);
    return ReadSinFile(path);
  }
  static double GainDb(const TSinPoint& p) {
    // Level in dB relative to 0.775 V, so a point at the lab's drive level reads 0 dB.
    return 20 * std::log10(std::hypot(p.Re, p.Im) / 0.775);
  }

  static std::unique_ptr<TempDir> home_;
  TempDir io_;
};
std::unique_ptr<TempDir> CliSine::home_;

TEST_F(CliSine, LowpassStepsMatchTheAnalyticResponseSteppedAndContinuous) {
  for (const char* mode : {"--stepped", "--continuous"}) {
    SCOPED_TRACE(mode);
    const SinMeasurement m = Sweep("lowpass1:fc=1000", "lp.sin",
                                   {mode, "--fmin", "20", "--fmax", "20000", "--resolution", "6"});
    // Stepped is 1 only for --stepped and 0 for --continuous.
    EXPECT_EQ(m.settings.Stepped, std::string(mode) == "--stepped" ? 1 : 0);
    const TSinTable& t = m.results.Fundamental;
    // Sixth-octave resolution across 20 Hz..20 kHz must give exactly 62 points.
    ASSERT_EQ(SinTableCount(t), 62);
    for (int i = 0; i < SinTableCount(t); ++i) {
      // Analytic first-order lowpass H = 1/(1 + j·f/1000). At 1000 Hz it gives −3.01 dB and −45°,
      // which each step must match within 0.05 dB and 0.5°.
      const std::complex<double> h = 1.0 / std::complex<double>(1.0, t[i].Freq / 1000.0);
      EXPECT_NEAR(GainDb(t[i]), 20 * std::log10(std::abs(h)), 0.05) << t[i].Freq;
      EXPECT_NEAR(std::atan2(t[i].Im, t[i].Re), std::arg(h), 0.5 * kPi / 180) << t[i].Freq;
    }
    EXPECT_NE(m.notes.find("VIRTUAL LAB"), std::string::npos);
  }
}

TEST_F(CliSine, ResistorInOhmIsSavedAsSini) {
  // With --unit Ohm the only file written is r.sini; each step must read 100 ± 0.5 ohm.
  const SinMeasurement m = Sweep("resistor:r=100", "r.sin", {"--unit", "Ohm"});
  EXPECT_TRUE(std::filesystem::exists(io_ / "r.sini"));
  EXPECT_FALSE(std::filesystem::exists(io_ / "r.sin"));
  for (int i = 0; i < SinTableCount(m.results.Fundamental); ++i)
    EXPECT_NEAR(std::hypot(m.results.Fundamental[i].Re, m.results.Fundamental[i].Im), 100.0, 0.5)
        << m.results.Fundamental[i].Freq;
}

TEST_F(CliSine, SpeakerPeakAndSecondHarmonicAndGatedDelay) {
  // The README's speaker: its impedance peak lies at the analytic maximum within one step.
  const SinMeasurement sp =
      Sweep("speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133", "sp.sin",
            {"--unit", "Ohm", "--fmin", "10", "--fmax", "1000", "--resolution", "24"});
  const TSinTable& z = sp.results.Fundamental;
  // Index of the largest measured |Z|; on ties the earlier step is kept.
  int peak = 0;
  for (int i = 0; i < SinTableCount(z); ++i)
    if (std::hypot(z[i].Re, z[i].Im) > std::hypot(z[peak].Re, z[peak].Im)) peak = i;
  double fpeak = 0, zmax = 0;
  // Dense analytic search in 0.01% frequency steps over 10..1000 Hz with default SpeakerParams,
  // keeping the frequency of largest |Z|.
  for (double f = 10; f < 1000; f *= 1.0001)
    if (std::abs(SpeakerImpedance(SpeakerParams{}, f)) > zmax) {
      zmax = std::abs(SpeakerImpedance(SpeakerParams{}, f));
      fpeak = f;
    }
  // The measured peak must lie within 1/24 octave of that frequency, which is one step at
  // --resolution 24.
  EXPECT_LE(std::abs(std::log2(z[peak].Freq / fpeak)), 1.0 / 24) << z[peak].Freq;

  // Full scale (+12 dBu) on range 1: the 2nd harmonic 40 dB below the fundamental.
  const SinMeasurement d =
      Sweep("distort:h2=0.01", "d.sin",
            {"--level", "12", "--autorange", "--fmin", "100", "--fmax", "5000"});
  // Harmonics[0] holds the 2nd harmonic. h2=0.01 gives 20·log10(0.01) = −40 dB, which must hold
  // within 0.2 dB at every step.
  for (int i = 0; i < SinTableCount(d.results.Fundamental); ++i) {
    const TSinPoint& f = d.results.Fundamental[i];
    const TSinPoint& h = d.results.Harmonics[0][i];
    EXPECT_NEAR(20 * std::log10(std::hypot(h.Re, h.Im) / std::hypot(f.Re, f.Im)), -40.0, 0.2)
        << f.Freq;
  }

  // A 3 ms delay gated at 3 ms is flat.
  const SinMeasurement g =
      Sweep("delay:ms=3", "g.sin", {"--gated", "--delay", "3", "--fmin", "50", "--fmax", "20000"});
  // Only --gated was given, yet the file records a gated, Hann-windowed and stepped sweep.
  EXPECT_EQ(g.settings.Gated, 1);
  EXPECT_EQ(g.settings.Hann, 1);
  EXPECT_EQ(g.settings.Stepped, 1);
  for (int i = 0; i < SinTableCount(g.results.Fundamental); ++i)
    EXPECT_NEAR(GainDb(g.results.Fundamental[i]), 0.0, 0.1) << g.results.Fundamental[i].Freq;
}

TEST_F(CliSine, InfoAndExportReadSinFiles) {
  // Third-octave lowpass sweep over 100 Hz..10 kHz, used by info, export and the truncation check.
  Sweep("lowpass1:fc=1000", "x.sin", {"--fmin", "100", "--fmax", "10000", "--resolution", "3"});
  const CliResult info = RunCli(io_.path(), {"info", (io_ / "x.sin").string()});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("\"kind\": \"sin\""), std::string::npos) << info.out;
  // 100 Hz to the first third-octave value above 10 kHz (12589 Hz): 22 steps; the 2nd
  // harmonic of 12589 Hz lies above 22338 Hz.
  EXPECT_NE(info.out.find("\"fundamental\": 22, \"harmonic2\": 21"), std::string::npos) << info.out;
  // Mode 1 writes text whose first 36 characters are fixed and which includes a 5th-harmonic
  // column. Mode 2 is rejected below with code 2.
  const CliResult ex = RunCli(io_.path(), {"export", (io_ / "x.sin").string(), "--out",
                                           (io_ / "x.txt").string(), "--mode", "1"});
  ASSERT_EQ(ex.code, 0) << ex.err;
  const std::string text = ReadText(io_ / "x.txt");
  EXPECT_EQ(text.substr(0, 36), "Freq [Hz]   dBV         Phase [Deg] ");
  EXPECT_NE(text.find("5th dBV"), std::string::npos);
  const CliResult bad = RunCli(io_.path(), {"export", (io_ / "x.sin").string(), "--out",
                                            (io_ / "y.txt").string(), "--mode", "2"});
  EXPECT_EQ(bad.code, 2);
  // A damaged file is refused with a reason.
  auto bytes = ReadFileBytes(io_ / "x.sin");
  // Cutting the file to 30000 bytes must make info fail with code 1 and an error containing 57256.
  bytes.resize(30000);
  WriteFileAtomic(io_ / "cut.sin", bytes);
  const CliResult cut = RunCli(io_.path(), {"info", (io_ / "cut.sin").string()});
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.err.find("57256"), std::string::npos) << cut.err;
}

// The fundamental as another tool's file: a response as FRD, an impedance as ZMA, each
// against the device's analytic values; the other kind is refused and nothing written.
TEST_F(CliSine, FundamentalExportsAsFrdAndZma) {
  // Runs "export" on an input in io_ into an output in io_, adding the given options.
  auto ex = [&](const std::string& in, const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> a = {"export", (io_ / in).string(), "--out", (io_ / out).string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(io_.path(), a);
  };
  Sweep("lowpass1:fc=1000", "lp.sin", {"--fmin", "20", "--fmax", "20000", "--resolution", "6"});
  ASSERT_EQ(ex("lp.sin", "lp.frd", {"--format", "frd", "--ppo", "96"}).code, 0);
  const FrdTable lp = ReadFrdFile(io_ / "lp.frd");
  // 96 points per octave over about ten octaves must give at least 9×96 points.
  ASSERT_GE(lp.points.size(), 9u * 96);
  // The lab drives 0.775 V (0 dBu); the file is in dBV.
  double worst_db = 0, worst_deg = 0;
  for (const FrdPoint& p : lp.points) {
    // The expected dBV includes the 0.775 V drive: 20·log10(0.775) ≈ −2.21 dB at low frequency and
    // −5.22 dB at 1 kHz.
    const std::complex<double> h = 0.775 / std::complex<double>(1.0, p.freq / 1000.0);
    ASSERT_NEAR(p.value, 20 * std::log10(std::abs(h)), 0.05) << p.freq;
    ASSERT_NEAR(p.phase, std::arg(h) * 180 / kPi, 1.0) << p.freq;
    worst_db = std::max(worst_db, std::abs(p.value - 20 * std::log10(std::abs(h))));
    worst_deg = std::max(worst_deg, std::abs(p.phase - std::arg(h) * 180 / kPi));
  }
  // Prints the point count, the frequency range and the worst deviations for information only;
  // these are not asserted.
  std::printf("[ frd      ] %zu points %.1f ... %.1f Hz, worst %.4f dB %.3f deg\n",
              lp.points.size(), lp.points.front().freq, lp.points.back().freq, worst_db, worst_deg);

  Sweep("resistor:r=100", "r.sin", {"--unit", "Ohm", "--fmin", "100", "--fmax", "10000"});
  ASSERT_EQ(ex("r.sini", "r.zma", {"--format", "zma"}).code, 0);
  const FrdTable r = ReadFrdFile(io_ / "r.zma");
  // 100 Hz..10 kHz spans about 6.6 octaves, so at least 6×48 points are required. Each point must
  // read 100 ± 0.5 ohm at 0 ± 1°.
  ASSERT_GE(r.points.size(), 6u * 48);
  for (const FrdPoint& p : r.points) {
    ASSERT_NEAR(p.value, 100.0, 0.5) << p.freq;
    ASSERT_NEAR(p.phase, 0.0, 1.0) << p.freq;
  }

  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> options;
    int code;
    const char* message;
  };
  // Kind mismatches (a response to ZMA, an impedance to FRD) must exit 1 and option errors must
  // exit 2. No case may leave its output file.
  const Case cases[] = {
      {"lp.sin", "x.zma", {"--format", "zma"}, 1, "export it as FRD"},
      {"r.sini", "x.frd", {"--format", "frd"}, 1, "export it as ZMA"},
      {"lp.sin", "x.frd", {"--format", "frd", "--ppo", "12"}, 2, "--ppo wants 48 ... 384"},
      {"lp.sin", "x.frd", {"--format", "frd", "--gated"}, 2, "--gated is not"},
      {"lp.sin", "x.txt", {"--displayed"}, 2, "options of the frd and zma formats"},
      {"lp.sin", "x.wav", {"--format", "wav"}, 2, "--format wants txt, frd or zma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult bad = ex(c.in, c.out, c.options);
    EXPECT_EQ(bad.code, c.code);
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(io_ / c.out));
  }
}

// On a terminal the sweep shows each step's frequency and a bar on standard error.
TEST_F(CliSine, ProgressOnATerminal) {
  // Full argument list with the program path first, as execv requires.
  std::vector<std::string> args = Args("wire", {"sine", "--out", (io_ / "p.sin").string(), "--fmin",
                                                "1000", "--fmax", "4000", "--resolution", "3"});
  args.insert(args.begin(), test::CliProgram());
  std::vector<char*> argv;
  // Pointers into args' strings. args is not changed afterwards, so they stay valid until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int master = -1;
  // forkpty gives the child a pseudo-terminal as its standard streams, so the CLI sees a terminal
  // and draws progress. The parent reads all of it through master.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execv(argv[0], argv.data());
    // If execv fails, _exit(127) ends the child so it never runs the rest of the test.
    _exit(127);
  }
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has closed the terminal
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  // Reaped only after the read loop has drained all output, so both the text and the exit status
  // are available.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  // 1000 Hz (a grid value starts the plan) ... 5011.87 Hz by thirds of an octave: 8 steps,
  // the highest first.
  EXPECT_NE(text.find("   5011.87 Hz  [###"), std::string::npos) << text;
  // The last step drawn is 1000 Hz, with the full 30-character bar and 8/8.
  EXPECT_NE(text.find("   1000.00 Hz  [##############################] 8/8"), std::string::npos)
      << text;
  // Carriage returns show that the bar is redrawn in place.
  EXPECT_NE(text.find('\r'), std::string::npos);
}

TEST_F(CliSine, UsageErrors) {
  for (const std::vector<std::string>& args : {
           // Each argument set must exit with code 2: conflicting modes, gated with continuous,
           // resolution 5, unit Pa, non-numeric fmin, and an unknown calibrate target.
           std::vector<std::string>{"sine", "--out", "a.sin", "--stepped", "--continuous"},
           std::vector<std::string>{"sine", "--out", "a.sin", "--gated", "--continuous"},
           std::vector<std::string>{"sine", "--out", "a.sin", "--resolution", "5"},
           std::vector<std::string>{"sine", "--out", "a.sin", "--unit", "Pa"},
           std::vector<std::string>{"sine", "--out", "a.sin", "--fmin", "abc"},
           std::vector<std::string>{"calibrate", "sines"},
       }) {
    const CliResult r = RunCli(io_.path(), Args("wire", args));
    // args.back() identifies the failing case in the message.
    EXPECT_EQ(r.code, 2) << args.back() << r.err;
  }
}

}  // namespace
}  // namespace vorn::test
