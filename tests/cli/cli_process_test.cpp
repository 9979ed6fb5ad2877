// vorn-cli process: operations and process files on MLS and stepped-sine files measured in
// the virtual lab; vorn-cli info on process files.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "cli/cli_support.h"
#include "files/record_io.h"
#include "mls/mls_file.h"
#include "processing/process_record.h"
#include "sine/sine_file.h"

namespace vorn::test {
namespace {

// Fixture for process runs on MLS files. Each test gets fresh home_ and io_ directories, and SetUp
// measures r.mls (the resistor:r=100 device) and wire.mls in io_ through the simulated backend
// before any test body runs.
class CliProcess : public ::testing::Test {
 protected:
  // ASSERT_EQ inside SetUp stops the test when either measurement fails, so test bodies can rely
  // on both input files being present.
  void SetUp() override {
    ASSERT_EQ(Measure("resistor:r=100", io_ / "r.mls").code, 0);
    ASSERT_EQ(Measure("wire", io_ / "wire.mls").code, 0);
  }
  // Puts the global options (--home, --backend sim, --dut) before the "mls" command. The size
  // defaults to 16k, so both SetUp files share one size; passing another size produces a reference
  // the process command must reject.
  CliResult Measure(const std::string& dut, const std::filesystem::path& out,
                    const std::string& size = "16k") {
    return RunCli(io_.path(), {"--home", home_.path().string(), "--backend", "sim", "--dut", dut,
                               "mls", "--out", out.string(), "--size", size});
  }
  // Prefixes "--home <home> process" to the given arguments and runs in io_. No backend or device
  // is passed here, only files and operation options.
  CliResult Process(std::vector<std::string> args) {
    std::vector<std::string> all = {"--home", home_.path().string(), "process"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  TempDir home_, io_;
};

TEST_F(CliProcess, CalculatorTurnsTheDividerIntoAnImpedanceFile) {
  // Runs the "ci" calculator on the resistor file, with the wire file as reference and 149.65 as
  // its parameter. The output is requested as z.mls.
  const CliResult r = Process({(io_ / "r.mls").string(), "--out", (io_ / "z.mls").string(), "--op",
                               "ci", "--ref", (io_ / "wire.mls").string(), "--param", "149.65"});
  ASSERT_EQ(r.code, 0) << r.err;
  // An impedance is written as .mlsi.
  EXPECT_NE(r.out.find("z.mlsi"), std::string::npos);
  // The file is read from z.mlsi, the name the CLI reported, not the requested z.mls.
  const MlsDocument z = ReadMlsFile(io_ / "z.mlsi");
  EXPECT_EQ(z.settings.Unit, kMlsOhm);
  const int n = z.settings.Size;
  for (double f : {20.0, 100.0, 1000.0, 10000.0, 20000.0}) {
    // Maps each frequency to an FFT bin with k = round(f·Size/Rate). Every one of the five listed
    // frequencies must show a magnitude of 100 ± 0.5 ohm.
    const int k = static_cast<int>(std::lround(f * n / z.settings.Rate));
    const double mag =
        std::abs(std::complex<double>(z.arrays.spectrum_re[k], z.arrays.spectrum_im[k]));
    EXPECT_NEAR(mag, 100.0, 0.5) << f;
  }
}

TEST_F(CliProcess, ProcessFileDoesWhatItsOperationDoes) {
  // Builds a dB-shift record directly. 6.0206 dB is a gain of 10^(6.0206/20) ≈ 2.000, so every
  // spectrum value should double.
  TProcessRecord rec;
  rec.Code = kProcDbShift;
  rec.Value1 = 6.0206f;
  SaveProcessFile(io_ / "double.mpr", ProcessTechnique::Mls, rec);
  // Run a applies the saved process file; run b below applies the same shift given as
  // --op/--value, so both routes can be compared.
  const CliResult a = Process({(io_ / "r.mls").string(), "--out", (io_ / "a.mls").string(),
                               "--process", (io_ / "double.mpro").string()});
  ASSERT_EQ(a.code, 0) << a.err;
  const CliResult b = Process({(io_ / "r.mls").string(), "--out", (io_ / "b.mls").string(), "--op",
                               "db", "--value", "6.0206"});
  ASSERT_EQ(b.code, 0) << b.err;
  const MlsDocument in = ReadMlsFile(io_ / "r.mls");
  const MlsDocument out = ReadMlsFile(io_ / "a.mls");
  // Compares bins 1..99 with a relative tolerance of 1e-5 plus 1e-9 absolute, so bins near zero
  // don't need exact equality. Bin 0 is not checked.
  for (int k = 1; k < 100; ++k)
    ASSERT_NEAR(out.arrays.spectrum_re[k], 2 * in.arrays.spectrum_re[k],
                1e-5 * std::abs(in.arrays.spectrum_re[k]) + 1e-9);
  // The two files differ only in the name they store.
  auto pa = ReadFileBytes(io_ / "a.mls"), pb = ReadFileBytes(io_ / "b.mls");
  // Equal sizes are required first. Then the 256 bytes at offsets 260..515 are cleared in both
  // copies, so every other byte must match exactly.
  ASSERT_EQ(pa.size(), pb.size());
  std::fill(pa.begin() + 260, pa.begin() + 516, 0);
  std::fill(pb.begin() + 260, pb.begin() + 516, 0);
  EXPECT_EQ(pa, pb);
}

TEST_F(CliProcess, RefusalsWriteNothing) {
  // A 4k wire measurement gives a reference whose size differs from the 16k input r.mls.
  ASSERT_EQ(Measure("wire", io_ / "small.mls", "4k").code, 0);
  // A 100-byte file of 0x01 bytes is used as an unreadable process file.
  WriteFileAtomic(io_ / "bad.mpro", std::vector<std::uint8_t>(100, 1));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const std::string in = (io_ / "r.mls").string();
  // Each case holds a label, extra arguments, the expected exit code (1 where a file or value is
  // refused, 2 for a bad or missing option) and a substring that standard error must contain.
  const std::vector<Case> cases = {
      {"bad process file", {"--process", (io_ / "bad.mpro").string()}, 1, kInvalidProcessFileText},
      {"reference of another size",
       {"--op", "div", "--ref", (io_ / "small.mls").string()},
       1,
       "Reference file Size or Sampling not compatible"},
      {"missing reference",
       {"--op", "add", "--ref", (io_ / "none.mls").string()},
       1,
       "Invalid FileName"},
      {"filter below the range", {"--op", "filter", "--value", "10"}, 1, "Frequency out of range"},
      {"zero sensing resistance",
       {"--op", "cv", "--ref", (io_ / "wire.mls").string(), "--param", "0"},
       1,
       "Sensing resistance cannot be 0"},
      {"unknown operation", {"--op", "sqrt"}, 2, "--op wants"},
      {"merge without reference", {"--op", "merge", "--param", "300"}, 2, "wants --ref"},
  };
  // Every case targets the same out.mls, so the existence check after each case also shows that no
  // earlier case left that file behind.
  for (const Case& c : cases) {
    std::vector<std::string> args = {in, "--out", (io_ / "out.mls").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Process(args);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(io_ / "out.mls")) << c.name;
  }
  // An impedance cannot be shifted in dB.
  ASSERT_EQ(Process({in, "--out", (io_ / "z.mls").string(), "--op", "ci", "--ref",
                     (io_ / "wire.mls").string(), "--param", "149.65"})
                .code,
            0);
  // The ci run above wrote z.mlsi. A dB shift applied to that impedance must fail with code 1.
  const CliResult r = Process({(io_ / "z.mlsi").string(), "--out", (io_ / "out.mls").string(),
                               "--op", "db", "--value", "3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not available for impedance"), std::string::npos) << r.err;
}

// The same divider measured by sweeps: a third-octave sweep of the resistor and one of the
// wire, in dBV.
class CliSinProcess : public CliProcess {
 protected:
  // Replaces CliProcess::SetUp without calling it, so io_ holds only r.sin and wire.sin here and
  // no MLS files.
  void SetUp() override {
    for (const char* dut : {"resistor:r=100", "wire"}) {
      // Chooses the output name from the first character of the device string: 'r' gives r.sin,
      // anything else gives wire.sin.
      const std::string name = dut[0] == 'r' ? "r.sin" : "wire.sin";
      const CliResult r =
          RunCli(io_.path(), {"--home", home_.path().string(), "--backend", "sim", "--dut", dut,
                              "sine", "--out", (io_ / name).string(), "--fmin", "20", "--fmax",
                              "20000", "--resolution", "3"});
      ASSERT_EQ(r.code, 0) << r.err;
    }
  }
};

TEST_F(CliSinProcess, CalculatorsGiveTheResistorAndTheDivider) {
  struct Case {
    const char* op;
    const char* r;
    double ohm;
  };
  // Ci with the divider's 149.65 ohm gives the resistor; Cv with the resistor the divider.
  for (const Case c : {Case{"ci", "149.65", 100.0}, Case{"cv", "100", 149.65}}) {
    SCOPED_TRACE(c.op);
    // The output is requested as z.sin but read as z.sini. It is removed at the end of each
    // iteration, so the second case cannot read the first case's file.
    const CliResult r =
        Process({(io_ / "r.sin").string(), "--out", (io_ / "z.sin").string(), "--op", c.op, "--ref",
                 (io_ / "wire.sin").string(), "--param", c.r});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("z.sini"), std::string::npos) << r.out;
    const SinMeasurement z = ReadSinFile(io_ / "z.sini");
    EXPECT_EQ(z.settings.Unit, kSinOhm);
    EXPECT_EQ(z.settings.Processed, 1);
    // Stored with a scale that shows the impedance.
    EXPECT_GT(z.settings.MagTop, c.ohm);
    EXPECT_LT(z.settings.MagBottom, c.ohm);
    // Third-octave points across 20 Hz..20 kHz (about ten octaves) give at least 31 steps. The
    // output must keep exactly as many.
    const int steps = SinTableCount(ReadSinFile(io_ / "r.sin").results.Fundamental);
    ASSERT_GE(steps, 31);
    ASSERT_EQ(SinTableCount(z.results.Fundamental), steps);
    for (int i = 0; i < SinTableCount(z.results.Fundamental); ++i) {
      const TSinPoint& p = z.results.Fundamental[i];
      // Each step's magnitude must be within 0.5% of the expected value, e.g. 100 ± 0.5 ohm for ci
      // and 149.65 ± 0.75 for cv.
      EXPECT_NEAR(std::hypot(p.Re, p.Im), c.ohm, 0.005 * c.ohm) << p.Freq;
    }
    std::filesystem::remove(io_ / "z.sini");
  }
}

TEST_F(CliSinProcess, ProcessFileDoesWhatItsOperationDoesAndInfoShowsIt) {
  // Time-shift record whose Value1 of 0.5 the check below treats as milliseconds.
  TProcessRecord rec;
  rec.Code = kProcTimeShift;
  rec.Value1 = 0.5f;
  SaveProcessFile(io_ / "late.spr", ProcessTechnique::Sin, rec);
  const CliResult a = Process({(io_ / "r.sin").string(), "--out", (io_ / "a.sin").string(),
                               "--process", (io_ / "late.spro").string()});
  ASSERT_EQ(a.code, 0) << a.err;
  const CliResult b = Process({(io_ / "r.sin").string(), "--out", (io_ / "b.sin").string(), "--op",
                               "shift", "--value", "0.5"});
  ASSERT_EQ(b.code, 0) << b.err;
  // The phase turns by 360 f x 0.5 ms; the magnitude stays.
  const SinMeasurement in = ReadSinFile(io_ / "r.sin");
  const SinMeasurement out = ReadSinFile(io_ / "a.sin");
  for (int i = 0; i < SinTableCount(in.results.Fundamental); ++i) {
    const TSinPoint& p = in.results.Fundamental[i];
    const TSinPoint& q = out.results.Fundamental[i];
    // turn = e^(j·2π·f·0.0005). At 1000 Hz that is e^(jπ) = −1, so the shifted point should be the
    // input negated.
    const std::complex<double> turn = std::polar(1.0, 2 * std::numbers::pi * p.Freq * 0.5e-3);
    const std::complex<double> want = std::complex<double>(p.Re, p.Im) * turn;
    // Measures the error as the complex distance to the expected point, with a tolerance of 1e-4
    // times its magnitude, so phase and magnitude are checked together.
    EXPECT_NEAR(std::abs(std::complex<double>(q.Re, q.Im) - want), 0.0, 1e-4 * std::abs(want))
        << p.Freq;
  }
  // The two files differ only in the name they store.
  auto pa = ReadFileBytes(io_ / "a.sin"), pb = ReadFileBytes(io_ / "b.sin");
  // Same blanking of offsets 260..515 as in the MLS test; the rest of the two files must be
  // byte-identical.
  ASSERT_EQ(pa.size(), pb.size());
  std::fill(pa.begin() + 260, pa.begin() + 516, 0);
  std::fill(pb.begin() + 260, pb.begin() + 516, 0);
  EXPECT_EQ(pa, pb);

  // info needs no --home. Its JSON must echo the record: technique, operation name, hint, a
  // "value" source, Value1 0.5, and the code 10 reported for this time-shift record.
  const CliResult info = RunCli(io_.path(), {"info", (io_ / "late.spro").string()});
  ASSERT_EQ(info.code, 0) << info.err;
  const JsonValue j = JsonParser::Parse(info.out);
  EXPECT_EQ(j["kind"].text, "spro");
  EXPECT_EQ(j["technique"].text, "Sinusoidal");
  EXPECT_EQ(j["code"].number, 10);
  EXPECT_EQ(j["operation"].text, "shift");
  EXPECT_EQ(j["hint"].text, "Time Shift");
  EXPECT_EQ(j["source"].text, "value");
  EXPECT_EQ(j["value1"].number, 0.5);
}

TEST_F(CliSinProcess, RefusalsWriteNothing) {
  // Saves a filter record with the MLS technique, then copies it byte for byte to band.spro. A
  // sine run therefore sees a .spro name holding a filter operation, which must be refused as
  // invalid.
  TProcessRecord filter;
  filter.Code = kProcFilter;
  filter.Value1 = 1000.0f;
  filter.Value2 = 1.0f;
  SaveProcessFile(io_ / "band.mpro", ProcessTechnique::Mls, filter);
  // 272 bytes of 0xff are used as a damaged .spro file.
  WriteFileAtomic(io_ / "bad.spro", std::vector<std::uint8_t>(272, 0xff));
  std::filesystem::copy_file(io_ / "band.mpro", io_ / "band.spro");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // Code 2 is expected for an octave filter or an .mpro file given to a sine input. Code 1 is
  // expected for unreadable process files, a missing reference and a zero sensing resistance.
  const std::vector<Case> cases = {
      {"octave filter", {"--op", "filter", "--value", "1000"}, 2, "not one of the stepped-sine"},
      {"MLS process file", {"--process", (io_ / "band.mpro").string()}, 2, ".spro process file"},
      {"filter in a sine process file",
       {"--process", (io_ / "band.spro").string()},
       1,
       kInvalidProcessFileText},
      {"damaged process file",
       {"--process", (io_ / "bad.spro").string()},
       1,
       kInvalidProcessFileText},
      {"missing reference",
       {"--op", "add", "--ref", (io_ / "none.sin").string()},
       1,
       "Invalid FileName"},
      {"zero sensing resistance",
       {"--op", "ci", "--ref", (io_ / "wire.sin").string(), "--param", "0"},
       1,
       "Sensing resistance cannot be 0"},
  };
  // All cases share out.sin, so each existence check also covers the earlier cases.
  for (const Case& c : cases) {
    std::vector<std::string> args = {(io_ / "r.sin").string(), "--out", (io_ / "out.sin").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Process(args);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(io_ / "out.sin")) << c.name;
  }
  // info refuses the damaged file with exit code 1 and the same invalid-file text that process
  // gives.
  const CliResult info = RunCli(io_.path(), {"info", (io_ / "bad.spro").string()});
  EXPECT_EQ(info.code, 1);
  EXPECT_NE(info.err.find(kInvalidProcessFileText), std::string::npos) << info.err;
}

}  // namespace
}  // namespace vorn::test
