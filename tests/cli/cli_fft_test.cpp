// vorn-cli's analyser with its own generator in the virtual lab: what one block shows at
// every FFT size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli/cli_support.h"
#include "damaged_files.h"
#include "record_bytes.h"

namespace vorn::test {
namespace {

// The generator's 1031.25 Hz sine at 0 dBu through a wire: 0.775 V rms, on bin N x 11/512
// at 48 kHz for every N from 512 up (22 whole periods loop in 1024 samples). The first
// analysed block must begin only once the generator's signal has reached the input: a
// block that still holds the output's latency spreads the tone over the whole spectrum,
// and one Lin average keeps it. Elsewhere only the lab's noise (20 uV, -94 dBV in all)
// remains: 2 x 20e-6^2 / N per bin, -118 dBV at N = 512 and lower above.
class CliFftFirstBlock : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CliFftFirstBlock, OneAverageReadsTheToneAloneOnItsBin) {
  const std::uint32_t n = GetParam();
  TempDir home, io;
  CalibrateLab(home);  // absolute levels: the lab's board calibrated
  const auto out = io / "tone.fft";
  const CliResult r = RunCli(
      io.path(), {"--home", home.path().string(), "--backend", "sim", "--dut", "wire", "fft",
                  "--out", out.string(), "--size", std::to_string(n), "--window", "0", "--averages",
                  "1", "--mode", "lin", "--generator", "sine:f=1031.25,level=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("averages: 1\n"), std::string::npos) << r.out;

  // The displayed power spectrum A (V^2 per bin) follows header, name, comment and settings.
  const std::string bytes = ReadText(out);
  ASSERT_EQ(bytes.size(), 9784 + 16 * std::size_t{n} + 8212);
  auto power = [&](std::size_t k) { return static_cast<double>(At<float>(bytes, 1028 + 4 * k)); };
  const std::size_t tone = n * 11 / 512;
  EXPECT_NEAR(10.0 * std::log10(power(tone)), 20.0 * std::log10(0.775), 0.01);
  double rest = 0.0;
  for (std::size_t k = 1; k <= n / 2; ++k)
    if (k != tone) rest += power(k);
  EXPECT_LT(10.0 * std::log10(rest / (n / 2 - 1)), -110.0);
}

INSTANTIATE_TEST_SUITE_P(EverySize, CliFftFirstBlock,
                         ::testing::Values(512u, 1024u, 2048u, 4096u, 8192u, 16384u, 32768u,
                                           65536u));

// ---- info and export of analyser files ----------------------------------------------------

class CliFftFiles : public ::testing::Test {
 protected:
  // A saved measurement of the generator's tone through the wire: N 1024, Hanning, three
  // Lin averages.
  void SetUp() override {
    CalibrateLab(home_);  // absolute levels: the lab's board calibrated
    const CliResult r =
        RunCli(io_.path(), {"--home", home_.path().string(), "--backend", "sim", "fft", "--out",
                            good_.string(), "--size", "1024", "--window", "hanning", "--averages",
                            "3", "--generator", "sine:f=1031.25,level=0"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  TempDir home_, io_;
  const std::filesystem::path good_ = io_ / "tone.fft";
};

TEST_F(CliFftFiles, InfoDescribesSettingsAveragesAndSpectra) {
  const CliResult r = RunCli(io_.path(), {"info", good_.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["kind"].text, "fft");
  EXPECT_EQ(j["version"].number, 650);
  EXPECT_EQ(j["version_text"].text, "6.50");
  EXPECT_EQ(j["name"].text, "tone.fft");
  EXPECT_EQ(j["unit_text"].text, "dBV");
  EXPECT_EQ(j["channel_text"].text, "A");
  EXPECT_EQ(j["window_text"].text, "Hanning");
  EXPECT_EQ(j["averages"]["mode"].text, "Lin");
  EXPECT_EQ(j["averages"]["target"].number, 3);
  EXPECT_EQ(j["averages"]["count"].number, 3);
  const JsonValue& s = j["settings"];
  EXPECT_EQ(s["size"].number, 1024);
  EXPECT_EQ(s["sampling_rate"].number, 48000);
  EXPECT_EQ(s["window"].number, 1);
  EXPECT_EQ(s["axis"].number, 0);
  EXPECT_NEAR(s["start_frequency"].number, 46.875, 1e-4);  // fs / N above fs / 2400
  EXPECT_NEAR(s["stop_frequency"].number, 22339.2, 0.01);
  EXPECT_GT(s["date"].number, 40000.0);
  EXPECT_EQ(j["generator"]["kind"].number, 2);
  EXPECT_EQ(j["generator"]["frequency"].number, 1031.25);
  for (const char* a : {"spectrum_a", "spectrum_b", "time_a", "time_b"})
    EXPECT_EQ(j["arrays"][a].number, 1024) << a;
  EXPECT_EQ(j["arrays"]["curve1"].number, 2048);
}

// The four export kinds of the analyser window, each under its header: the displayed
// curve (2048 points on the logarithmic axis), every bin, the last block's spectrum and the
// last time block (N lines each).
TEST_F(CliFftFiles, ExportWritesEveryKindOfTheWindow) {
  struct Kind {
    const char* mode;
    const char* header;
    std::size_t rows;
  } kinds[] = {{"0", "FREQ[Hz]        CH A[dBV]", 2048},
               {"1", "FREQ[Hz]        CH A[dBV]", 1024},
               {"2", "FREQ[Hz]        CH A Real[V]    CH A Imag[V]", 1024},
               {"3", "TIME[s]         CH A[V]", 1024}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.mode);
    const auto txt = io_ / (std::string("kind") + k.mode + ".txt");
    const CliResult r =
        RunCli(io_.path(), {"export", good_.string(), "--out", txt.string(), "--mode", k.mode});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = TextLines(ReadText(txt));
    ASSERT_EQ(lines.size(), k.rows + 1);
    EXPECT_EQ(lines[0], k.header);
    EXPECT_EQ(ReadText(txt).find("NAN"), std::string::npos);
  }
  // Bin 22 of 1024 holds the 0 dBu tone. The Hanning window, corrected for broadband power
  // (x 1.6333), leaves 2/3 of it in bin 22 and 1/6 in each neighbour: together the tone.
  const auto bins = TextLines(ReadText(io_ / "kind1.txt"));
  double power = 0.0;
  for (int k : {21, 22, 23}) {
    double f = 0, db = 0;
    ASSERT_EQ(std::sscanf(bins[static_cast<std::size_t>(k) + 1].c_str(), "%lf %lf", &f, &db), 2);
    EXPECT_NEAR(f, k * 46.875, 1e-3);
    power += std::pow(10.0, db / 10.0);
  }
  EXPECT_NEAR(10.0 * std::log10(power), 20.0 * std::log10(0.775), 0.01);

  const CliResult bad = RunCli(
      io_.path(), {"export", good_.string(), "--out", (io_ / "x.txt").string(), "--mode", "4"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--mode wants 0"), std::string::npos) << bad.err;
  const CliResult view = RunCli(
      io_.path(), {"export", good_.string(), "--out", (io_ / "x.txt").string(), "--view", "etc"});
  EXPECT_EQ(view.code, 2);
  EXPECT_FALSE(std::filesystem::exists(io_ / "x.txt"));
}

// info and export refuse what the analyser window refuses: every damaged copy of the file
// fails with a reason and writes nothing; a newer version number over the same layout reads.
TEST_F(CliFftFiles, DamagedFilesAreRefusedByTheWindowsChecks) {
  const std::string text = ReadText(good_);
  const std::vector<std::uint8_t> good(text.begin(), text.end());
  for (const DamagedFile& c : DamagedCopies(good, {772 + 16, 1028, 1024})) {
    SCOPED_TRACE(c.name);
    const auto path = io_ / "bad.fft";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
    const CliResult info = RunCli(io_.path(), {"info", path.string()});
    const auto txt = io_ / "bad.txt";
    const CliResult ex = RunCli(io_.path(), {"export", path.string(), "--out", txt.string()});
    if (c.damage == Damage::NewerVersion) {
      EXPECT_EQ(info.code, 0) << info.err;
      EXPECT_EQ(ex.code, 0) << ex.err;
      std::filesystem::remove(txt);
      continue;
    }
    EXPECT_EQ(info.code, 1);
    EXPECT_EQ(info.out, "");
    EXPECT_EQ(info.err.rfind("vorn-cli info: ", 0), 0u) << info.err;
    if (c.damage == Damage::TooOld) {
      EXPECT_NE(info.err.find("File not compatible!"), std::string::npos) << info.err;
    }
    EXPECT_EQ(ex.code, 1);
    EXPECT_FALSE(std::filesystem::exists(txt));
  }
}

// The older analyser files the window still opens: a version-4 band file (".rta") and a
// version-4 narrow-band file (".FFT").
std::vector<std::uint8_t> Version4(std::size_t total) {
  std::vector<std::uint8_t> b(total, 0);
  SetVersionText(b, "4.00");
  Put<std::uint16_t>(b, 316, 48000);
  return b;
}

TEST_F(CliFftFiles, InfoAndExportReadVersion4Files) {
  auto rta = Version4(334 + 2 + 31 * 4);
  const std::int16_t d = 10;
  Put(rta, 334, d);
  for (int i = 0; i < 31; ++i) {
    const float v = static_cast<float>((84.2875 + i) * d);  // bands at 0 ... 30 dB
    Put(rta, 336 + 4 * i, v);
  }
  std::ofstream(io_ / "old.rta", std::ios::binary)
      .write(reinterpret_cast<const char*>(rta.data()), static_cast<std::streamsize>(rta.size()));
  const CliResult r = RunCli(io_.path(), {"info", (io_ / "old.rta").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue j = JsonParser::Parse(r.out);
  EXPECT_EQ(j["kind"].text, "rta");
  EXPECT_EQ(j["version"].number, 400);
  EXPECT_TRUE(j["version4"].boolean);
  EXPECT_EQ(j["settings"]["size"].number, 16384);
  EXPECT_EQ(j["settings"]["axis"].number, 1);  // 1/3 octave
  EXPECT_EQ(j["settings"]["graph1_top"].number, 40);
  const auto txt = io_ / "old.txt";
  const CliResult ex = RunCli(
      io_.path(), {"export", (io_ / "old.rta").string(), "--out", txt.string(), "--mode", "0"});
  ASSERT_EQ(ex.code, 0) << ex.err;
  const auto lines = TextLines(ReadText(txt));
  // 1/3-octave bands at 48 kHz: 20 Hz ... 20 kHz, the stored levels 0 ... 30 dB.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[1], "20.00           0.00");
  EXPECT_EQ(lines[31], "20000.00        30.00");

  auto narrow = Version4(334 + 60 + 2 * 3 * 8);
  Put<std::uint32_t>(narrow, 334, 1024);
  Put<std::uint16_t>(narrow, 334 + 58, 2);
  std::ofstream(io_ / "OLD.FFT", std::ios::binary)
      .write(reinterpret_cast<const char*>(narrow.data()),
             static_cast<std::streamsize>(narrow.size()));
  const CliResult f = RunCli(io_.path(), {"info", (io_ / "OLD.FFT").string()});
  ASSERT_EQ(f.code, 0) << f.err;
  const JsonValue k = JsonParser::Parse(f.out);
  EXPECT_EQ(k["kind"].text, "fft");
  EXPECT_TRUE(k["version4"].boolean);
  EXPECT_EQ(k["arrays"]["spectrum_a"].number, 1024);
}

TEST_F(CliFftFiles, OtherExtensionsAreNamedInTheRefusal) {
  std::filesystem::copy_file(good_, io_ / "tone.txt");
  const CliResult r = RunCli(io_.path(), {"info", (io_ / "tone.txt").string()});
  EXPECT_EQ(r.code, 1);
  // Every extension read is named (one row of the file-kind table each).
  for (const char* ext :
       {"(.mls, .mlsi", ".fft", ".rta", ".sml", ".sin", ".sini", ".frs", ".imp", ".wtf", ".met"})
    EXPECT_NE(r.err.find(ext), std::string::npos) << ext << ": " << r.err;
}

}  // namespace
}  // namespace vorn::test
