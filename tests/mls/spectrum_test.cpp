#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#include "mls/mls_calibration_file.h"
#include "mls/mls_spectrum.h"
#include "test_support.h"

namespace vorn {
namespace {

TMlsArrays Pulse(int n, float value) {
  TMlsArrays a;
  a.Resize(n);
  a.impulse_re[0] = value;
  return a;
}

TEST(Spectrum, WithoutCalibrationTheImpulseLosesOnlyItsMean) {
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStop = 4095;
  TMlsArrays a = Pulse(4096, 0.5f);
  ComputeSpectrum(a, s, std::nullopt, {});
  EXPECT_FALSE(a.calibrated);
  const float mean = 0.5f / 4096;
  EXPECT_NEAR(a.impulse_re[0], 0.5f - mean, 1e-6f);
  for (int k : {1, 2, 100, 2048, 4095}) EXPECT_NEAR(a.impulse_re[k], -mean, 1e-7f) << k;
  // Rectangular gate over everything: the spectrum is the pulse's, flat, DC removed.
  EXPECT_NEAR(a.spectrum_re[0], 0.0f, 1e-5f);
  for (int k : {1, 7, 1000, 2048}) EXPECT_NEAR(a.spectrum_re[k], 0.5f, 1e-5f) << k;
}

TEST(Spectrum, CalibrationDividesBinByBin) {
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStop = 4095;
  TMlsArrays a = Pulse(4096, 2.0f);
  MlsCalibration cal{std::vector<float>(4096, 0.0f), std::vector<float>(4096, 4.0f)};
  ComputeSpectrum(a, s, cal, {});
  EXPECT_TRUE(a.calibrated);
  // The pulse's spectrum is 2 in every bin; divided by 4j it is Y = -0.5j. The way back to
  // time negates the imaginary array and transforms forward, so the impulse is the complex
  // conjugate of the textbook inverse: without its DC term +0.5j (delta[m] - 1/N), that is
  // +0.5 - 0.5/N at 0 and -0.5/N elsewhere in the imaginary array, nothing real. Gated
  // whole and transformed again, bin k holds conj(Y[N - k]): +0.5j, DC 0.
  constexpr float n = 4096.0f;
  EXPECT_NEAR(a.impulse_im[0], 0.5f - 0.5f / n, 1e-6f);
  for (int m : {1, 2, 100, 2048, 4095}) {
    EXPECT_NEAR(a.impulse_im[m], -0.5f / n, 1e-7f) << m;
    EXPECT_NEAR(a.impulse_re[m], 0.0f, 1e-7f) << m;
  }
  EXPECT_NEAR(a.impulse_re[0], 0.0f, 1e-7f);
  EXPECT_NEAR(a.spectrum_re[0], 0.0f, 1e-6f);
  EXPECT_NEAR(a.spectrum_im[0], 0.0f, 1e-6f);
  for (int k = 1; k < 4096; ++k) {
    ASSERT_NEAR(a.spectrum_re[k], 0.0f, 1e-5f) << k;
    ASSERT_NEAR(a.spectrum_im[k], 0.5f, 1e-5f) << k;
  }

  // A calibration that differs from bin to bin, so that each bin must meet its own:
  // Y[k] = 2 / c[k], and bin k ends as conj(Y[N - k]).
  TMlsArrays b = Pulse(4096, 2.0f);
  MlsCalibration varying{std::vector<float>(4096), std::vector<float>(4096)};
  auto c = [](int k) { return std::complex<double>(1 + k % 5, 3 - k % 3); };
  for (int k = 0; k < 4096; ++k) {
    varying.re[k] = static_cast<float>(c(k).real());
    varying.im[k] = static_cast<float>(c(k).imag());
  }
  ComputeSpectrum(b, s, varying, {});
  for (int k = 1; k < 4096; ++k) {
    const std::complex<double> want = std::conj(2.0 / c(4096 - k));
    ASSERT_NEAR(b.spectrum_re[k], want.real(), 1e-5) << k;
    ASSERT_NEAR(b.spectrum_im[k], want.imag(), 1e-5) << k;
  }
}

TEST(Spectrum, WindowStopIsClampedAndTheGateZeroesTheRest) {
  TMlsSettings s;
  s.Size = 4096;
  s.WindowStart = 4000;
  s.WindowStop = 999999;
  TMlsArrays a;
  a.Resize(4096);
  std::iota(a.impulse_re.begin(), a.impulse_re.end(), 0.0f);
  GateAndWindow(a, s);
  EXPECT_EQ(a.spectrum_re[0], 4000.0f);
  EXPECT_EQ(a.spectrum_re[95], 4095.0f);
  EXPECT_EQ(a.spectrum_re[96], 0.0f);
}

TEST(Spectrum, WindowWeights) {
  const int m = 100;
  // Half windows start at full weight and fade out; full windows start at zero.
  EXPECT_NEAR(GateWeight(kWinHalfHanning, m, 0), 1.0f, 1e-3f);
  EXPECT_NEAR(GateWeight(kWinHalfHanning, m, m - 1), 0.0f, 1e-3f);
  EXPECT_NEAR(GateWeight(kWinHanning, m, 0), 0.0f, 1e-6f);
  EXPECT_NEAR(GateWeight(kWinHanning, m, m - 1), 0.0f, 1e-6f);
  EXPECT_NEAR(GateWeight(kWinBlackman, m, 0), 0.0f, 1e-6f);
  EXPECT_NEAR(GateWeight(kWinHalfBlackman, m, 0), 1.0f, 1e-3f);
  EXPECT_EQ(GateWeight(kWinRectangular, m, 17), 1.0f);
  EXPECT_EQ(GateWeight(kWinHanning, m, m), 1.0f);  // the gate's last sample
  EXPECT_EQ(GateWeight(kWinHanning, 1, 0), 1.0f);  // a one-sample gate is not weighted
}

// The calibration stores 1.822629 x the loop, so a calibrated wire reads 1 / 1.822629 at
// 0 dB: that is the drive a device in the 149.65 Ohm divider sees on the calibrated scale.
TEST(Impedance, InternalDividerReadsTheDeviceOnTheCalibratedScale) {
  for (float level : {0.0f, -10.0f, 6.0f}) {
    const double drive = std::pow(10.0, level / 20.0) / 1.822629;
    for (std::complex<double> z : {std::complex<double>(8.2), std::complex<double>(100.0),
                                   std::complex<double>(3.0, 40.0)}) {
      const std::complex<double> h = drive * z / (149.65 + z);
      std::vector<float> re = {static_cast<float>(h.real()), static_cast<float>(drive)};
      std::vector<float> im = {static_cast<float>(h.imag()), 0.0f};
      MlsImpedanceBoard board;
      board.output_level_db = level;
      ConvertToImpedance(re, im, 0, board);
      EXPECT_LT(std::abs(std::complex<double>(re[0], im[0]) / z - 1.0), 1e-5)
          << z << " at " << level << " dB";
      EXPECT_EQ(re[1], kOpenCircuitOhm);  // H = V0: no current
    }
  }
}

TEST(Impedance, CurrentSense) {
  // Z = Rs (V1 - H) / H with V1 = drive x 9.865 (box models 3 and 6) or x 3.11587.
  for (int model : {3, 1}) {
    const double q = model == 3 ? 9.865 : 3.11587;
    MlsImpedanceBoard board;
    board.qc_box_model = model;
    std::vector<float> re = {static_cast<float>(q / 1.822629 / 2.0)};
    std::vector<float> im = {0.0f};
    ConvertToImpedance(re, im, 1, board);
    EXPECT_NEAR(re[0], 0.127f, 1e-6f) << model;
  }
}

TEST(CalibrationFile, NameWriteAndReadBack) {
  test::TempDataRoot root;
  EXPECT_EQ(MlsCalibrationPath(48000, 14).filename(), "mls480_14.cal");
  EXPECT_EQ(MlsCalibrationPath(8000, 12).filename(), "mls80_12.cal");
  std::vector<float> re(4096), im(4096);
  for (int k = 0; k < 4096; ++k) re[k] = k * 0.5f, im[k] = -k;
  WriteMlsCalibration(24000, 12, re, im);
  EXPECT_EQ(std::filesystem::file_size(MlsCalibrationPath(24000, 12)), 260u + 8 * 4096);
  auto cal = ReadMlsCalibration(24000, 12);
  ASSERT_TRUE(cal);
  EXPECT_EQ(cal->re, re);
  EXPECT_EQ(cal->im, im);
  EXPECT_FALSE(ReadMlsCalibration(24000, 13));
  // A truncated file counts as missing.
  auto bytes = ReadFileBytes(MlsCalibrationPath(24000, 12));
  bytes.resize(bytes.size() - 4);
  WriteFileAtomic(MlsCalibrationPath(24000, 12), bytes);
  EXPECT_FALSE(ReadMlsCalibration(24000, 12));
}

}  // namespace
}  // namespace vorn
