/*
 * Checks the data root: a fresh root gets its subfolders and a copy of each stock signal equal to
 * the shipped resource. EnsureDataRoot keeps edited files and restores deleted stock files, and a
 * root that cannot be created raises a FileError naming VORN_HOME. The stock signals are also
 * decoded from StockFiles and measured with a direct DFT, so each file's spectrum is checked
 * against its name.
 */
#include "files/data_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <numbers>

#include "build_paths.h"
#include "core/fft.h"
#include "files/record_io.h"
#include "files/stock_files.h"
#include "test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

const char* const kStockSignals[] = {"WHITE.SIG", "PINK16384.SIG", "PINK13.SIG", "ALL4096.SIG"};

TEST(DataRoot, FreshRootGetsItsFoldersAndTheStockSignals) {
  test::TempDataRoot root;
  for (const char* sub : {"data", "cal", "signal", "TABLES", "TEMP", "help"}) {
    EXPECT_TRUE(fs::is_directory(root / sub)) << sub;
  }
  EXPECT_EQ(TableFolder(), root / "TABLES");
  EXPECT_EQ(DataPath("TEMP/mlsdump.dat"), root / "TEMP/mlsdump.dat");
  for (const char* name : kStockSignals) {
    const auto seeded = ReadFileBytes(root / "signal" / name);
    const auto shipped = ReadFileBytes(fs::path(test::SourceDir()) / "resources/signal" / name);
    EXPECT_EQ(seeded, shipped) << name;
  }
}

TEST(DataRoot, UserFilesAreKeptAndMissingStockFilesComeBack) {
  test::TempDataRoot root;
  const fs::path white = root / "signal/WHITE.SIG";
  const fs::path pink = root / "signal/PINK13.SIG";
  // Overwrites one stock file with user text and deletes another before EnsureDataRoot runs again.
  std::ofstream(white, std::ios::binary | std::ios::trunc) << "mine";
  fs::remove(pink);
  EnsureDataRoot();
  EXPECT_EQ(ReadFileBytes(white).size(), 4u);
  // Only the missing file is restored, at 16384 bytes; the edited one keeps its 4 bytes.
  EXPECT_EQ(ReadFileBytes(pink).size(), 16384u);
}

TEST(DataRoot, UnusableRootIsReportedWithWhatToDo) {
  test::TempDir dir;
  std::ofstream(dir / "plainfile") << "x";
  // A folder below a plain file can never be created.
  SetInstallDir(dir / "plainfile" / "vorn");
  try {
    EnsureDataRoot();
    FAIL() << "no error for a root below a plain file";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("VORN_HOME"), std::string::npos) << e.what();
  }
}

std::vector<double> Samples(std::string_view name) {
  for (const StockFile& f : StockFiles()) {
    if (f.path == "signal/" + std::string(name)) {
      std::vector<double> s(f.data.size() / 2);
      for (std::size_t i = 0; i < s.size(); ++i) {
        // Each sample is a little-endian signed 16-bit value built from two bytes.
        s[i] = static_cast<std::int16_t>(f.data[2 * i] | (f.data[2 * i + 1] << 8));
      }
      return s;
    }
  }
  ADD_FAILURE() << name << " is not among the stock files";
  return {};
}

// |DFT bin k| of one period.
double BinMagnitude(const std::vector<double>& s, std::size_t k) {
  std::complex<double> sum;
  const double w = -2.0 * std::numbers::pi / static_cast<double>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Reducing i × k modulo N keeps the angle within one turn, so large products lose no
    // precision.
    sum += s[i] * std::polar(1.0, w * static_cast<double>((i * k) % s.size()));
  }
  return std::abs(sum);
}

TEST(StockSignals, SpectraAreWhatTheirNamesSay) {
  const struct {
    const char* name;
    std::size_t length;
    // Pink spectra fall as k^-0.5 in magnitude, so power falls as 1/k.
    double slope;  // magnitude ~ k^slope
  } cases[] = {{"WHITE.SIG", 16384, 0.0},
               {"PINK16384.SIG", 16384, -0.5},
               {"PINK13.SIG", 8192, -0.5},
               {"ALL4096.SIG", 4096, 0.0}};
  for (const auto& c : cases) {
    const std::vector<double> s = Samples(c.name);
    ASSERT_EQ(s.size(), c.length) << c.name;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    EXPECT_EQ(peak, 29491.0) << c.name;
    EXPECT_LT(BinMagnitude(s, 0), 0.002 * BinMagnitude(s, 1)) << c.name << ": no DC";
    // Bins 1, 4, 16, ... N/4 follow the design slope to within rounding noise.
    const double ref = BinMagnitude(s, 1);
    // For 4096 samples this compares bins 4, 16, 64, 256 and 1024 against bin 1, within 2 percent.
    for (std::size_t k = 4; k <= c.length / 4; k *= 4) {
      const double expected = ref * std::pow(static_cast<double>(k), c.slope);
      EXPECT_NEAR(BinMagnitude(s, k) / expected, 1.0, 0.02) << c.name << " bin " << k;
    }
  }
}

}  // namespace
}  // namespace vorn
