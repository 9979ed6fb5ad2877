// vorn-cli ts: parameters from impedance files, the second measurement, saved .sml files
// and what info and export make of them; and the README's speaker measured in the
// virtual lab, whose parameters are known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cli/cli_support.h"
#include "files/lab_notes.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_file.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ts_report.h"

namespace vorn::test {
namespace {

// An impedance file holding the driver's analytic curve (no lab needed).
std::filesystem::path DriverFile(const std::filesystem::path& dir, const char* name,
                                 const SpeakerParams& p) {
  MlsDocument d;
  d.settings.Size = 4096;
  d.settings.WindowStop = 4095;
  d.settings.Unit = kMlsOhm;
  d.arrays.Resize(4096);
  d.curve.UnitCode = kUnitOhm;
  d.curve.FirstX = 20.0f;
  d.curve.LastX = 22339.2f;
  const double q = std::pow(22339.2 / 20.0, 1.0 / 2048.0);
  for (int i = 0; i < 2048; ++i)
    d.curve.Points[i] = static_cast<float>(std::abs(SpeakerImpedance(p, 20.0 * std::pow(q, i))));
  return SaveMlsFile(dir / name, d);
}

class CliTs : public ::testing::Test {
 protected:
  CliResult Ts(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.path().string(), "ts"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  TempDir home_, io_;
};

TEST_F(CliTs, UsageErrorsAndUnsupportedFiles) {
  const std::string f = DriverFile(io_.path(), "w.mls", {}).string();
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--re", "6"}, 2, "exactly one of --mls"},
      {{"--mls", f, "--sin", "x.sini", "--re", "6"}, 2, "exactly one of --mls"},
      {{"--sin", "x.sini", "--zma", "x.zma", "--re", "6"}, 2, "exactly one of --mls"},
      {{"--zma", f, "--re", "6"}, 2, "--zma wants an impedance file of another tool (.zma)"},
      {{"--mls", f}, 2, "--re"},
      {{"--mls", f, "--re", "0.05"}, 2, "Invalid Input Values"},
      {{"--mls", f, "--re", "six"}, 2, "Invalid Input Values"},
      {{"--mls", f, "--re", "6", "--added-mass", "10", "--diameter", "130"}, 2, "--second"},
      {{"--mls", f, "--re", "6", "--added-mass", "10", "--second", f}, 2, "--diameter"},
      {{"--mls", f, "--re", "6", "--added-mass", "10", "--known-volume", "20", "--second", f,
        "--diameter", "130"},
       2,
       "exclude each other"},
      {{"--mls", f, "--re", "6", "--added-mass", "20000", "--second", f, "--diameter", "130"},
       2,
       "Invalid Input Values"},
      {{"--mls", f, "--re", "6", "--known-volume", "20", "--second", f, "--diameter", "0.5"},
       2,
       "Invalid Input Values"},
      {{"--mls", f, "--re", "6", "--diameter", "130"}, 2, "go with --added-mass"},
      {{"--sin", (io_ / "missing.sini").string(), "--re", "6"}, 1, "missing.sini"},
      {{"--sin", f, "--re", "6"}, 2, "--sin wants a stepped-sine impedance file (.sini)"},
      {{"--mls", "w.sini", "--re", "6"}, 2, "--mls wants an MLS impedance file (.mlsi)"},
      {{"--mls", (io_ / "missing.mlsi").string(), "--re", "6"}, 1, "missing.mlsi"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CliResult r = Ts(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A curve without a usable resonance: the status on stderr, in the JSON, and no file.
TEST_F(CliTs, FailedComputationSaysWhyAndSavesNothing) {
  SpeakerParams p;
  p.fs = 22.0;
  const std::string f = DriverFile(io_.path(), "low.mls", p).string();
  const auto out = io_ / "low.sml";
  const CliResult r = Ts({"--mls", f, "--re", "6", "--out", out.string(), "--json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("status 3"), std::string::npos) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["status"].number, 3);
  EXPECT_EQ(j["saved"].kind, JsonValue::Null);
  EXPECT_EQ(j["virtual_lab"].kind, JsonValue::Null);  // an analytic file, not the lab's
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The whole command: free air, added mass, saved; info and export read the file back, and
// the export is what the command printed.
TEST_F(CliTs, SavedFileIsDescribedAndExportedAsComputed) {
  SpeakerParams p;
  const std::string free_air = DriverFile(io_.path(), "free.mls", p).string();
  p.mass = 10.0;
  const std::string mass = DriverFile(io_.path(), "mass.mls", p).string();
  const auto sml = io_ / "w130.sml";
  const std::vector<std::string> args = {"--mls",
                                         free_air,
                                         "--re",
                                         "6",
                                         "--manufacturer",
                                         "Acme \"Audio\"",
                                         "--model",
                                         "W130",
                                         "--mse",
                                         "--added-mass",
                                         "10",
                                         "--second",
                                         mass,
                                         "--diameter",
                                         "130.13",
                                         "--out",
                                         sml.string()};
  const CliResult r = Ts(args);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(std::filesystem::file_size(sml), 2700u);
  const TSDocument d = ReadSmlFile(sml);
  EXPECT_EQ(d.Name, "w130.sml");
  // The parameter list as the text export writes it, the circuit fit, the file.
  EXPECT_EQ(r.out, TsExportText(d.Main) + "Circuit fit     " + TsFitText(d.Main.Fit) + "\nsaved " +
                       sml.string() + "\n");
  EXPECT_EQ(d.Main.Fit.Refined, true);
  EXPECT_GT(d.Main.Mms, 0.0f);

  const CliResult info = RunCli(io_.path(), {"info", sml.string()});
  ASSERT_EQ(info.code, 0) << info.err;
  const JsonValue j = JsonParser::Parse(info.out);
  EXPECT_EQ(j["kind"].text, "sml");
  EXPECT_EQ(j["version"].number, 650);
  EXPECT_EQ(j["name"].text, "w130.sml");
  EXPECT_EQ(j["main"]["manufacturer"].text, "Acme \"Audio\"");
  EXPECT_FLOAT_EQ(static_cast<float>(j["main"]["parameters"]["Fs"].number), d.Main.Fs);
  EXPECT_FLOAT_EQ(static_cast<float>(j["main"]["parameters"]["Mms"].number), d.Main.Mms);
  EXPECT_FLOAT_EQ(static_cast<float>(j["second"]["parameters"]["Fs"].number), d.Second.Fs);
  EXPECT_TRUE(j["main"]["fit"]["refined"].boolean);

  const auto txt = io_ / "w130.txt";
  const CliResult ex = RunCli(io_.path(), {"export", sml.string(), "--out", txt.string()});
  ASSERT_EQ(ex.code, 0) << ex.err;
  EXPECT_EQ(ReadText(txt), TsExportText(d.Main));

  // The parameter list has no modes.
  const CliResult mode =
      RunCli(io_.path(), {"export", sml.string(), "--out", txt.string(), "--mode", "1"});
  EXPECT_EQ(mode.code, 2);
  EXPECT_NE(mode.err.find("--mode is not an option of T&S files"), std::string::npos) << mode.err;

  // A damaged file: a clear error from both, no output file.
  std::filesystem::resize_file(sml, 2000);
  const CliResult bad = RunCli(io_.path(), {"info", sml.string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("2700"), std::string::npos) << bad.err;
  std::filesystem::remove(txt);
  EXPECT_EQ(RunCli(io_.path(), {"export", sml.string(), "--out", txt.string()}).code, 1);
  EXPECT_FALSE(std::filesystem::exists(txt));
}

// ---- The virtual lab's speaker ---------------------------------------------------------

const char* kSpeaker = "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133";

// The README's speaker measured in Ohm, free in air, with 10 g on its cone and on a 20 l
// box; computed with Re = its re and the true cone diameter, geometric and refined, and
// compared with the device's own parameters: Fs within `fs`, the quality factors within `q`,
// Mms, Cms and VAS within `derived` (relative), the circuit within `fit_percent` of the
// curve.
struct Tolerances {
  double fs = 0.01, q = 0.03, derived = 0.05, fit_percent = 2.0;
};

class CliTsLab : public ::testing::Test {
 protected:
  CliResult Lab(const std::string& dut, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.path().string(), "--backend", "sim", "--dut",
                                    dut};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }

  // `measure(dut, name)` saves the measurement of the device and returns its file.
  template <typename Measure>
  void CheckSpeaker(const std::string& label, const std::string& source_option, Measure measure,
                    Tolerances geometric = {}, Tolerances refined = {}) {
    const SpeakerParams p;
    const double qts = 1.0 / (1.0 / p.qms + 1.0 / p.qes);
    const double cms = (p.vas / 1000.0) / (1.18 * 344.0 * 344.0 * p.sd * p.sd);
    const double mms = 1.0 / (std::pow(2.0 * std::numbers::pi * p.fs, 2) * cms);
    const std::string diameter = std::to_string(std::sqrt(4.0 * p.sd / std::numbers::pi) * 1000.0);
    const std::string free_air = measure(std::string(kSpeaker), "free" + label);
    const std::string mass = measure(std::string(kSpeaker) + ",mass=10", "mass" + label);
    const std::string box = measure(std::string(kSpeaker) + ",box=20", "box" + label);
    for (const bool mse : {false, true}) {
      const std::string how = label + (mse ? " refined" : " geometric");
      SCOPED_TRACE(how);
      const Tolerances tolerance = mse ? refined : geometric;
      auto ts = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = {
            "--home", home_.path().string(), "ts", source_option, free_air, "--re", "6", "--json"};
        if (mse) all.push_back("--mse");
        all.insert(all.end(), extra.begin(), extra.end());
        const CliResult r = RunCli(io_.path(), all);
        EXPECT_EQ(r.code, 0) << r.err;
        return JsonParser::Parse(r.out);
      };
      const auto sml = io_ / ("free" + label + (mse ? "mse" : "") + ".sml");
      const JsonValue j = ts({"--out", sml.string()});
      // Simulated curves give simulated parameters, and the file says so.
      EXPECT_EQ(j["virtual_lab"].text, kSpeaker);
      const CliResult info = RunCli(io_.path(), {"info", sml.string()});
      EXPECT_EQ(JsonParser::Parse(info.out)["notes"].text, std::string(kLabMarkPrefix) + kSpeaker);
      const JsonValue& v = j["parameters"];
      const char* names[4] = {"Fs", "Qms", "Qes", "Qts"};
      const double want[4] = {p.fs, p.qms, p.qes, qts};
      const double tol[4] = {tolerance.fs, tolerance.q, tolerance.q, tolerance.q};
      for (int k = 0; k < 4; ++k) {
        const double got = v[names[k]].number;
        EXPECT_NEAR(got, want[k], tol[k] * want[k]) << names[k];
        std::printf("[ lab      ] %-17s %-4s %.4f (true %.4f, %+.2f %%)\n", how.c_str(), names[k],
                    got, want[k], 100.0 * (got / want[k] - 1.0));
      }
      EXPECT_LT(j["fit"]["rms_percent"].number, tolerance.fit_percent);
      // At 10 kHz the coil's 0.5 mH is all the reactance there is.
      EXPECT_NEAR(v["L 10kHz"].number, p.le * 1000.0, 0.02 * p.le * 1000.0);
      std::printf("[ lab      ] %-17s fit  %.4f ohm RMS, %.2f %% of the mean\n", how.c_str(),
                  j["fit"]["rms_ohm"].number, j["fit"]["rms_percent"].number);

      const JsonValue m = ts({"--added-mass", "10", "--second", mass, "--diameter", diameter});
      const JsonValue& w = m["parameters"];
      EXPECT_NEAR(w["Mms"].number, mms * 1000.0, tolerance.derived * mms * 1000.0);
      EXPECT_NEAR(w["Cms"].number, cms * 1000.0, tolerance.derived * cms * 1000.0);
      EXPECT_NEAR(w["VAS"].number, p.vas, tolerance.derived * p.vas);
      std::printf(
          "[ lab      ] %-17s added mass: Fs' %.3f Hz, Mms %.3f g (true %.3f, %+.2f %%), "
          "Cms %.4f mm/N (true %.4f, %+.2f %%), VAS %.2f l (%+.2f %%)\n",
          how.c_str(), w["Fs Added Mass"].number, w["Mms"].number, mms * 1000.0,
          100.0 * (w["Mms"].number / (mms * 1000.0) - 1.0), w["Cms"].number, cms * 1000.0,
          100.0 * (w["Cms"].number / (cms * 1000.0) - 1.0), w["VAS"].number,
          100.0 * (w["VAS"].number / p.vas - 1.0));
      const JsonValue b = ts({"--known-volume", "20", "--second", box, "--diameter", diameter});
      EXPECT_NEAR(b["parameters"]["VAS"].number, p.vas, tolerance.derived * p.vas);
      std::printf("[ lab      ] %-17s known volume: Fc %.3f Hz, VAS %.2f l (true %.2f, %+.2f %%)\n",
                  how.c_str(), b["parameters"]["Fs Known Vol"].number,
                  b["parameters"]["VAS"].number, p.vas,
                  100.0 * (b["parameters"]["VAS"].number / p.vas - 1.0));
    }
  }

  TempDir home_, io_;
};

// By MLS after its calibration, at the default size and at 64k.
TEST_F(CliTsLab, SpeakerParametersByMlsMatchTheDevice) {
  ASSERT_EQ(Lab("wire", {"calibrate", "mls"}).code, 0);
  for (const char* size : {"16k", "64k"}) {
    CheckSpeaker(std::string("MLS ") + size, "--mls",
                 [&](const std::string& dut, const std::string& name) {
                   const auto out = io_ / (name + size + ".mls");
                   const CliResult r =
                       Lab(dut, {"mls", "--out", out.string(), "--unit", "Ohm", "--size", size});
                   EXPECT_EQ(r.code, 0) << r.err;
                   EXPECT_NE(r.out.find(", calibrated"), std::string::npos) << r.out;
                   return out.string() + "i";
                 });
  }
}

// By the stepped sine at 1/48 octave on the level-calibrated lab after the sinusoidal
// calibration. In the board's 149.65 ohm divider the driver rings at its resonance (Q about
// 3.6, a 23 ms envelope), so the steps near Fs wait for the ring to die away before they
// are read: Fs within 0.5 %, the quality factors within 1.5 % (the geometric method reads
// f2 on the curve's grid, 0.38 % apart), the second measurement's figures within 3 %.
TEST_F(CliTsLab, SpeakerParametersBySteppedSineMatchTheDevice) {
  CalibrateLab(home_);
  ASSERT_EQ(Lab("wire", {"calibrate", "sine"}).code, 0);
  CheckSpeaker("stepped sine", "--sin",
               [&](const std::string& dut, const std::string& name) {
                 const auto out = io_ / (name + ".sin");
                 const CliResult r = Lab(dut, {"sine", "--out", out.string(), "--unit", "Ohm",
                                               "--stepped", "--resolution", "48"});
                 EXPECT_EQ(r.code, 0) << r.err;
                 EXPECT_NE(r.out.find(", calibrated"), std::string::npos) << r.out;
                 return out.string() + "i";
               },
               {.fs = 0.005, .q = 0.015, .derived = 0.03, .fit_percent = 2.0},
               {.fs = 0.005, .q = 0.015, .derived = 0.03, .fit_percent = 2.0});
}

}  // namespace
}  // namespace vorn::test
