// vorn-cli's MLS commands in the virtual lab: measurement files, their JSON description,
// text exports, damaged files and the calibration procedure.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>

#include "cli/cli_support.h"
#include "files/file_header.h"
#include "files/lab_notes.h"
#include "mls/mls_file.h"
#include "record_bytes.h"

namespace vorn::test {
namespace {

std::uintmax_t MlsBytes(int n) {
  return 956u + 16u * static_cast<unsigned>(n) + 8212u;
}

class CliMls : public ::testing::Test {
 protected:
  // Runs one command on the virtual lab with `dut` between output and input.
  CliResult Run(const std::string& dut, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.path().string(), "--backend", "sim", "--dut",
                                    dut};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  CliResult Measure(const std::string& dut, const std::filesystem::path& out,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"mls", "--out", out.string(), "--size", "4k"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(dut, args);
  }
  TempDir home_, io_;
};

struct FileCase {
  const char* size;
  const char* rate;
  const char* unit;
  const char* dut;
  int n;
  int fs;
  int unit_code;
  const char* kind;  // also the extension written
};

class CliMlsFile : public CliMls, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CliMlsFile, WritesTheFileOfItsSizeAndInfoDescribesIt) {
  const FileCase& c = GetParam();
  const std::string notes = "bench \"7\" \\ left\nsecond line";
  const CliResult m = Run(c.dut, {"mls", "--out", (io_ / "m.mls").string(), "--size", c.size,
                                  "--rate", c.rate, "--unit", c.unit, "--notes", notes});
  ASSERT_EQ(m.code, 0) << m.err;
  EXPECT_NE(m.out.find("VIRTUAL LAB"), std::string::npos) << m.out;
  const auto file = io_ / (std::string("m.") + c.kind);
  ASSERT_TRUE(std::filesystem::exists(file)) << m.out;
  EXPECT_EQ(std::filesystem::file_size(file), MlsBytes(c.n));
  if (std::string(c.kind) == "mlsi") {
    EXPECT_FALSE(std::filesystem::exists(io_ / "m.mls"));
  }

  const CliResult r = RunCli(io_.path(), {"info", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  ASSERT_EQ(j.kind, JsonValue::Object);
  EXPECT_EQ(j["kind"].text, c.kind);
  EXPECT_EQ(j["version"].number, kProgramVersion);
  char version_text[16];
  std::snprintf(version_text, sizeof version_text, "%d.%02d", kProgramVersion / 100,
                kProgramVersion % 100);
  EXPECT_EQ(j["version_text"].text, version_text);
  EXPECT_EQ(j["name"].text, file.filename().string());
  // Made in the virtual lab: the notes say so first.
  EXPECT_EQ(j["notes"].text, std::string(kLabMarkPrefix) + c.dut + "\r\n" + notes);
  const JsonValue& s = j["settings"];
  ASSERT_EQ(s.kind, JsonValue::Object);
  EXPECT_EQ(s["size"].number, c.n);
  EXPECT_EQ(s["sampling_rate"].number, c.fs);
  EXPECT_EQ(s["unit"].number, c.unit_code);
  EXPECT_EQ(s["window_start"].number, 0);
  EXPECT_EQ(s["window_stop"].number, c.n - 1);
  EXPECT_GT(s["date"].number, 40000.0);  // days since 1899: a date of this century
  for (const char* a : {"impulse_re", "impulse_im", "spectrum_re", "spectrum_im"})
    EXPECT_EQ(j["arrays"][a].number, c.n) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliMlsFile,
    ::testing::Values(FileCase{"4k", "48000", "dBV", "wire", 4096, 48000, 1, "mls"},
                      FileCase{"8k", "8000", "dBu", "wire", 8192, 8000, 2, "mls"},
                      FileCase{"4096", "24000", "Ohm", "resistor:r=100", 4096, 24000, 5, "mlsi"}));

// Without the lab a file's notes are the user's text, byte for byte; the lab's file names
// the device under test.
TEST_F(CliMls, NotesRecordWhetherTheLabMadeTheFile) {
  const std::string notes = "bench \"7\"\r\nsecond line";
  const auto real = io_ / "real.mls", lab = io_ / "lab.mls";
  CliResult m = RunCli(io_.path(), {"--home", home_.path().string(), "--backend", "none", "mls",
                                    "--out", real.string(), "--size", "4k", "--notes", notes});
  ASSERT_EQ(m.code, 0) << m.err;
  m = Measure("lowpass1:fc=1000", lab, {"--notes", notes});
  ASSERT_EQ(m.code, 0) << m.err;
  const std::string bytes = ReadText(real);
  ASSERT_EQ(bytes.size(), MlsBytes(4096));
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[516]), notes.size());
  EXPECT_EQ(bytes.substr(517, notes.size()), notes);
  EXPECT_EQ(bytes.substr(517 + notes.size(), 255 - notes.size()),
            std::string(255 - notes.size(), '\0'));
  for (const auto& [file, expected] :
       {std::pair{real, notes},
        std::pair{lab, std::string(kLabMarkPrefix) + "lowpass1:fc=1000\r\n" + notes}}) {
    const CliResult r = RunCli(io_.path(), {"info", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(JsonParser::Parse(r.out)["notes"].text, expected);
  }
}

// A first-order low-pass against the wire through the same chain: their ratio at the
// cutoff (bin 64 of 4096 at 48 kHz is 750 Hz) is 1 / (1 + j).
TEST_F(CliMls, LowPassReadsHalfPowerAndMinusFortyFiveDegreesAtItsCutoff) {
  ASSERT_EQ(Measure("wire", io_ / "wire.mls").code, 0);
  ASSERT_EQ(Measure("lowpass1:fc=750", io_ / "lp.mls").code, 0);
  const MlsDocument wire = ReadMlsFile(io_ / "wire.mls");
  const MlsDocument lp = ReadMlsFile(io_ / "lp.mls");
  auto bin = [](const MlsDocument& d, int k) {
    return std::complex<double>(d.arrays.spectrum_re[k], d.arrays.spectrum_im[k]);
  };
  const std::complex<double> h = bin(lp, 64) / bin(wire, 64);
  EXPECT_NEAR(std::abs(h), std::sqrt(0.5), 0.004);
  EXPECT_NEAR(std::arg(h) * 180.0 / std::numbers::pi, -45.0, 0.5);
  // The wire itself is flat: the same magnitude at a low and a high bin.
  EXPECT_NEAR(std::abs(bin(wire, 3)) / std::abs(bin(wire, 1500)), 1.0, 0.01);
}

std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> cols;
  std::istringstream in(line);
  for (std::string c; in >> c;) cols.push_back(c);
  return cols;
}

struct ExportCase {
  const char* mode;
  const char* step;
  std::string header;  // with its padding
  std::size_t rows;
  double second_x;  // the first column of the second data row
  double x_tol;     // as written: two decimals or seven digits
};

class CliMlsExport : public CliMls, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(CliMlsExport, WritesTheModesRowsUnderItsHeader) {
  const ExportCase& c = GetParam();
  ASSERT_EQ(Measure("wire", io_ / "m.mls").code, 0);
  const auto txt = io_ / "t.txt";
  const CliResult r = RunCli(io_.path(), {"export", (io_ / "m.mls").string(), "--out", txt.string(),
                                          "--mode", c.mode, "--step", c.step});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = TextLines(ReadText(txt));
  ASSERT_EQ(lines.size(), c.rows + 1);
  EXPECT_EQ(lines[0], c.header);
  EXPECT_NEAR(std::stod(Columns(lines[2])[0]), c.second_x, c.x_tol);
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(Columns(lines[i]).size(), 3u) << i;
  if (std::string(c.mode) == "2") {
    // The time data are the impulse the file holds, to the 7 digits written.
    const MlsDocument d = ReadMlsFile(io_ / "m.mls");
    for (int k : {0, 1, 100, 4095}) {
      const auto cols = Columns(lines[static_cast<std::size_t>(k) + 1]);
      EXPECT_NEAR(std::stod(cols[1]), d.arrays.impulse_re[k],
                  1e-6 * std::abs(d.arrays.impulse_re[k]) + 1e-30);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliMlsExport,
    ::testing::Values(
        ExportCase{"0", "0", "Freq [Hz]       dBV             Phase [Deg]", 256,
                   20.0 * std::pow(22339.2 / 20.0, 8.0 / 2048.0), 0.005},
        ExportCase{"0", "3", "Freq [Hz]       dBV             Phase [Deg]", 2048,
                   20.0 * std::pow(22339.2 / 20.0, 1.0 / 2048.0), 0.005},
        ExportCase{"1", "0", "Freq            Real V          Imag V", 4096, 48000.0 / 4096, 1e-5},
        ExportCase{"2", "0", "Time [s]        Real V          Imag V", 4096, 1.0 / 48000, 1e-11}));

// Damaged and foreign files fail with exit status 1 and a reason, print no JSON, and
// produce no export.
TEST_F(CliMls, DamagedFilesFailWithAReason) {
  ASSERT_EQ(Measure("wire", io_ / "good.mls").code, 0);
  const std::string good = ReadText(io_ / "good.mls");
  constexpr std::size_t kSizeField = 260 + 512 + 36;  // N in the settings after the header
  struct Bad {
    const char* name;
    std::size_t keep;     // bytes kept; npos: no file at all
    std::int32_t size_n;  // written into the size field when not 0
    const char* message;
  };
  for (const Bad& b : {Bad{"cut.mls", 30000, 0, "30000 bytes"},
                       Bad{"one-short.mls", good.size() - 1, 0, "bytes where size 4096"},
                       Bad{"header.mls", 100, 0, "too short"}, Bad{"empty.mls", 0, 0, "too short"},
                       Bad{"odd-n.mls", good.size(), 5000, "size 5000 is not"},
                       Bad{"huge-n.mls", good.size(), 1 << 30, "is not 4096"},
                       Bad{"other-n.mls", good.size(), 8192, "where size 8192 needs"},
                       Bad{"other.txt", good.size(), 0, "not one"},
                       Bad{"missing.mls", std::string::npos, 0, "missing.mls"}}) {
    SCOPED_TRACE(b.name);
    const auto path = io_ / b.name;
    if (b.keep != std::string::npos) {
      std::string bytes = good.substr(0, b.keep);
      if (b.size_n != 0) Put(bytes, kSizeField, b.size_n);
      std::ofstream(path, std::ios::binary) << bytes;
    }
    const CliResult info = RunCli(io_.path(), {"info", path.string()});
    EXPECT_EQ(info.code, 1);
    EXPECT_EQ(info.out, "");
    EXPECT_EQ(info.err.rfind("vorn-cli info: ", 0), 0u) << info.err;
    EXPECT_NE(info.err.find(b.message), std::string::npos) << info.err;
    if (std::string(b.name) == "other.txt") continue;
    const auto txt = io_ / "bad.txt";
    const CliResult ex = RunCli(io_.path(), {"export", path.string(), "--out", txt.string()});
    EXPECT_EQ(ex.code, 1);
    EXPECT_NE(ex.err.find("vorn-cli export: "), std::string::npos) << ex.err;
    EXPECT_FALSE(std::filesystem::exists(txt));
  }
}

// Files keep their names from other systems: the extension matches in any case.
TEST_F(CliMls, InfoTakesTheExtensionInAnyCase) {
  ASSERT_EQ(Measure("wire", io_ / "m.mls").code, 0);
  std::filesystem::copy_file(io_ / "m.mls", io_ / "UPPER.MLS");
  const CliResult r = RunCli(io_.path(), {"info", (io_ / "UPPER.MLS").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["kind"].text, "mls");
  EXPECT_EQ(j["name"].text, "m.mls");  // the name stored inside
}

// The procedure writes the 20 files (4 rates x sizes 4k..64k): header and N complex
// values. A wire measured after it reads the procedure's reference 1 / 1.822629 in
// every bin.
TEST_F(CliMls, CalibrationWritesTwentyFilesThatTheNextMeasurementApplies) {
  const CliResult c = Run("wire", {"calibrate", "mls"});
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_NE(c.err.find("Proceeding with MLS Calibration"), std::string::npos);  // progress
  int count = 0;
  for (int rate : {480, 240, 120, 80})
    for (int order = 12; order <= 16; ++order) {
      const auto f =
          home_ / ("cal/mls" + std::to_string(rate) + "_" + std::to_string(order) + ".cal");
      ASSERT_TRUE(std::filesystem::exists(f)) << f;
      EXPECT_EQ(std::filesystem::file_size(f), 260u + 8u * (1u << order)) << f;
      EXPECT_NE(c.out.find("written: " + f.string() + "\n"), std::string::npos) << f;
      ++count;
    }
  EXPECT_EQ(count, 20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "cal"),
                          std::filesystem::directory_iterator()),
            20);

  const CliResult m = Measure("wire", io_ / "cal.mls");
  ASSERT_EQ(m.code, 0) << m.err;
  EXPECT_NE(m.out.find(", calibrated\n"), std::string::npos) << m.out;
  const MlsDocument d = ReadMlsFile(io_ / "cal.mls");
  for (int k = 1; k < 4096; k += 97) {
    EXPECT_NEAR(d.arrays.spectrum_re[k], 1.0 / 1.822629, 1e-3) << k;
    EXPECT_NEAR(d.arrays.spectrum_im[k], 0.0, 1e-3) << k;
  }
}

// In Ohm without the calibration the result is a voltage ratio, and the command says so on
// stderr; after the calibration a resistor reads its value.
TEST_F(CliMls, OhmSaysPlainlyThatItIsNotAnImpedanceUntilCalibrated) {
  const CliResult before = Measure("resistor:r=100", io_ / "r.mlsi", {"--unit", "Ohm"});
  ASSERT_EQ(before.code, 0) << before.err;
  EXPECT_NE(before.err.find("warning: NOT AN IMPEDANCE: no MLS calibration"), std::string::npos)
      << before.err;

  ASSERT_EQ(Run("wire", {"calibrate", "mls"}).code, 0);
  const CliResult after = Measure("resistor:r=100", io_ / "r.mlsi", {"--unit", "Ohm"});
  ASSERT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.err.find("NOT AN IMPEDANCE"), std::string::npos) << after.err;
  const auto pos = after.out.find("\n      1000 ");
  ASSERT_NE(pos, std::string::npos) << after.out;
  double hz = 0, ohm = 0;
  ASSERT_EQ(std::sscanf(after.out.c_str() + pos, "%lf %lf", &hz, &ohm), 2);
  EXPECT_NEAR(ohm, 100.0, 0.05);
}

}  // namespace
}  // namespace vorn::test
