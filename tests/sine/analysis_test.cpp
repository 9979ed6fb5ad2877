// Fourier sums, scaling, calibration scans and the impedance conversion against analytic
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "sine/sine_analysis.h"

namespace vorn {
namespace {

// round(amp x cos(2 pi K c / L + phi)) for c < L.
std::vector<std::int16_t> Tone(int length, int periods, double amp, double phi_deg) {
  // Each sample is rounded with std::nearbyint and then narrowed to int16, so amp, plus any tone
  // added to it later, must stay within ±32767 or the cast wraps.
  std::vector<std::int16_t> x(static_cast<std::size_t>(length));
  for (int c = 0; c < length; ++c)
    x[c] = static_cast<std::int16_t>(
        std::nearbyint(amp * std::cos(2 * std::numbers::pi * periods * c / length +
                                      phi_deg * std::numbers::pi / 180)));
  return x;
}

// The sum at the tone's own period count should be amp/2 at the tone's phase: 20000 counts at 30
// degrees give Re 8660.25 and Im 5000. The tolerance is relative to amp, not to the expected
// value.
TEST(SinFourierSum, HalfTheAmplitudeAtThePhaseOfACosine) {
  struct Case {
    int length, periods;
    double amp, phi;
    bool hann;
    double tol;  // relative
  };
  // The row {404, 188} puts about 2.15 samples in each period, close to the Nyquist limit. The
  // Hann-windowed rows get a tolerance of 2e-3 instead of 1e-4.
  const Case cases[] = {
      {480, 10, 20000, 0, false, 1e-4},   {480, 10, 20000, 30, false, 1e-4},
      {960, 2, 10000, -120, false, 1e-4}, {404, 188, 30000, 77, false, 1e-4},
      {480, 10, 20000, 45, true, 2e-3},   {9600, 2, 25000, 10, true, 2e-3},
  };
  // SCOPED_TRACE labels each failure with length/periods and the window, so a failing row can be
  // told apart from the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.periods) +
                 (c.hann ? " hann" : ""));
    const auto x = Tone(c.length, c.periods, c.amp, c.phi);
    const TComplex h = SinFourierSum(x.data(), c.length, c.periods, c.hann);
    // std::polar takes radians. For amp 10000 at -120 degrees it gives Re -2500 and Im -4330.13.
    const std::complex<double> want = std::polar(c.amp / 2, c.phi * std::numbers::pi / 180);
    EXPECT_NEAR(h.Re, want.real(), c.amp * c.tol);
    EXPECT_NEAR(h.Im, want.imag(), c.amp * c.tol);
  }
}

// Both tones hold whole periods in 480 samples. The sum at 10 periods should therefore see only
// the fundamental (5000 at 0 degrees), the sum at 30 only the third harmonic (500 at 90 degrees,
// so Re 0 and Im 500), and the sum at 20 neither tone.
TEST(SinFourierSum, OtherHarmonicsOfTheStepDoNotLeak) {
  auto x = Tone(480, 10, 10000, 0);
  const auto h3 = Tone(480, 30, 1000, 90);
  // The peaks add to at most 11000 counts, so the int16 narrowing cannot wrap.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<std::int16_t>(x[i] + h3[i]);
  const TComplex f = SinFourierSum(x.data(), 480, 10, false);
  const TComplex t = SinFourierSum(x.data(), 480, 30, false);
  const TComplex s = SinFourierSum(x.data(), 480, 20, false);
  EXPECT_NEAR(f.Re, 5000, 1.0);
  EXPECT_NEAR(f.Im, 0, 1.0);
  EXPECT_NEAR(t.Re, 0, 1.0);
  EXPECT_NEAR(t.Im, 500, 1.0);
  EXPECT_NEAR(std::hypot(s.Re, s.Im), 0, 1.0);
}

// The table lists 5 kHz before 1 kHz, but the results come out ascending, so Fundamental[0] is the
// 1 kHz step. The expectations use range_gain[4] for the 1 kHz step and range_gain[5] for the 5
// kHz step, which was given Range 1.
TEST(SinTables, ScaledToRmsVoltsAscendingWithHarmonicsBelow22338) {
  TSinStepTable t;
  t.Count = 2;
  t.Steps[0] = SinStepFor(5000.0f);  // 5th harmonic at 25 kHz: not measured
  t.Steps[0].Range = 1;
  t.Steps[1] = SinStepFor(1000.0f);
  t.TotalLength = t.Steps[0].Length + t.Steps[1].Length;
  // The capture is TotalLength plus 16384 zero samples, the same length as the stimulus with its
  // trailing silence.
  std::vector<std::int16_t> cap(static_cast<std::size_t>(t.TotalLength) + 16384, 0);
  // Step 0: fundamental 16000 counts, 4th harmonic 160 counts; step 1: 8000 counts at 60 deg.
  const auto a = Tone(t.Steps[0].Length, t.Steps[0].Periods, 16000, 0);
  const auto a4 = Tone(t.Steps[0].Length, 4 * t.Steps[0].Periods, 160, 0);
  for (int c = 0; c < t.Steps[0].Length; ++c) cap[c] = static_cast<std::int16_t>(a[c] + a4[c]);
  const auto b = Tone(t.Steps[1].Length, t.Steps[1].Periods, 8000, 60);
  std::copy(b.begin(), b.end(), cap.begin() + t.Steps[0].Length);

  SinScale scale;
  // range_gain[i] = 10^((4 - i)/2), so index 4 is 1, index 5 is 0.31623 and index 0 is 100: each
  // index is 10 dB apart.
  for (int i = 0; i < 9; ++i)
    scale.range_gain[i] = static_cast<float>(std::pow(10.0, (4 - i) / 2.0));
  TSinSettings s;
  TSinResults r;
  ComputeSinTables(s, t, cap, scale, r);
  ASSERT_EQ(SinTableCount(r.Fundamental), 2);
  EXPECT_FLOAT_EQ(r.Fundamental[0].Freq, 1000.0f);
  EXPECT_FLOAT_EQ(r.Fundamental[1].Freq, 5000.0f);
  // A peak of p counts on range r is p / (32767 RangeGain) volts rms.
  const double v1k = 8000 / (32767.0 * scale.range_gain[4]);
  EXPECT_NEAR(std::hypot(r.Fundamental[0].Re, r.Fundamental[0].Im), v1k, v1k * 1e-4);
  EXPECT_NEAR(std::atan2(r.Fundamental[0].Im, r.Fundamental[0].Re) * 180 / std::numbers::pi, 60.0,
              0.05);
  // v5k = 16000 / (32767 x 0.31623) ≈ 1.5441 V rms.
  const double v5k = 16000 / (32767.0 * scale.range_gain[5]);
  EXPECT_NEAR(r.Fundamental[1].Re, v5k, v5k * 1e-4);
  // Harmonics[2] holds the 4th harmonic. Its 160 counts are 1/100 of the 16000-count fundamental,
  // so the expected value is v5k/100.
  EXPECT_NEAR(r.Harmonics[2][1].Re, v5k / 100, v5k * 2e-4);  // the 4th (20 kHz) is measured
  EXPECT_FLOAT_EQ(r.Harmonics[2][1].Freq, 5000.0f);
  // The 5th harmonic of 5 kHz is 25 kHz, above 22338 Hz, so that point stays all zero. The 1 kHz
  // entry's 5th harmonic (5 kHz) is still stored with its step frequency.
  EXPECT_EQ(r.Harmonics[3][1], TSinPoint{});  // the 5th of 5 kHz stays zero
  EXPECT_FLOAT_EQ(r.Harmonics[3][0].Freq, 1000.0f);

  // dBSPL: pascals with the channel's microphone.
  s.Unit = kSinDbspl;
  s.Channel = kSinChB;
  scale.mic_sens_b = 50.0f;
  ComputeSinTables(s, t, cap, scale, r);
  // With mic_sens_b at 50, the expected magnitude is v1k x 20, which is 1000 / 50.
  EXPECT_NEAR(std::hypot(r.Fundamental[0].Re, r.Fundamental[0].Im), v1k * 20, v1k * 20 * 1e-4);
}

// The points fill the first slots. The remaining entries stay value-initialised (zero frequency),
// which marks where the table ends.
TSinTable TableOf(std::initializer_list<TSinPoint> pts) {
  TSinTable t{};
  std::size_t i = 0;
  for (const TSinPoint& p : pts) t[i++] = p;
  return t;
}

// Each result is divided by the first calibration entry at or above its frequency. 150 Hz takes
// the 200 Hz entry 0+4j, so 4 / 4j = -j. 500 Hz lies past the last entry and takes 400 Hz, so 16/8
// = 2. The result keeps its own frequency.
TEST(SinCalibration, ForwardScanTakesTheFirstEntryAtOrAbove) {
  const TSinTable cal = TableOf({{100, 2, 0}, {200, 0, 4}, {400, 8, 0}});
  TSinTable r = TableOf({{50, 2, 0}, {100, 2, 0}, {150, 4, 0}, {400, 8, 8}, {500, 16, 0}});
  ApplySinCalibration(r, cal);
  EXPECT_FLOAT_EQ(r[0].Re, 1.0f);  // 50 -> 100
  EXPECT_FLOAT_EQ(r[1].Re, 1.0f);  // 100 -> 100
  EXPECT_FLOAT_EQ(r[2].Re, 0.0f);  // 150 -> 200: 4 / 4j = -j
  EXPECT_FLOAT_EQ(r[2].Im, -1.0f);
  EXPECT_FLOAT_EQ(r[3].Re, 1.0f);  // 400 -> 400
  EXPECT_FLOAT_EQ(r[3].Im, 1.0f);
  EXPECT_FLOAT_EQ(r[4].Re, 2.0f);  // above the table: its last entry
  EXPECT_FLOAT_EQ(r[4].Freq, 500.0f);
}

// The harmonic order 3 multiplies each frequency before the scan. 50 Hz becomes 150 Hz and takes
// the 300 Hz entry, so 6/3 = 2. 400 Hz becomes 1200 Hz and takes 22387, so 100/100 = 1. 8000 Hz
// becomes 24000 Hz, and the test expects 200/100 = 2 from the 22387 entry, not 200/1000 from
// 22500.
TEST(SinCalibration, HarmonicScanUsesTheHarmonicsFrequency) {
  const TSinTable cal =
      TableOf({{100, 1, 0}, {300, 3, 0}, {1000, 10, 0}, {22387, 100, 0}, {22500, 1000, 0}});
  TSinTable h = TableOf({{50, 6, 0}, {100, 9, 0}, {400, 100, 0}, {8000, 200, 0}});
  ApplySinHarmonicCalibration(h, 3, cal);
  EXPECT_FLOAT_EQ(h[0].Re, 2.0f);  // 150 -> 300
  EXPECT_FLOAT_EQ(h[1].Re, 3.0f);  // 300 -> 300
  EXPECT_FLOAT_EQ(h[2].Re, 1.0f);  // 1200 -> 22387
  EXPECT_FLOAT_EQ(h[3].Re, 2.0f);  // the 22387 entry serves the rest
}

TEST(SinImpedance, DividerAndCurrentSenseGiveTheResistance) {
  for (const float level : {0.0f, -10.0f, 6.0f}) {
    // The drive is 0.775 x 10^(level/20) volts: 0 dB gives 0.775 V, -10 dB gives 0.2451 V and +6
    // dB gives 1.5464 V.
    const double v = SinCalibratedDrive(level);
    EXPECT_NEAR(v, std::pow(10.0, level / 20.0) * 0.775, 1e-4);
    MlsImpedanceBoard board;
    board.output_level_db = level;
    for (const double r : {4.0, 100.0, 1000.0}) {
      SCOPED_TRACE(r);
      const std::complex<double> z(r, r / 10);
      TSinTable t{};
      // The divider channel is modelled as H = V Z / (149.65 + Z). Inverting it with the same
      // drive should give back Z, for example 100+10j ohm.
      const std::complex<double> h = v * z / (149.65 + z);
      t[0] = {1000, static_cast<float>(h.real()), static_cast<float>(h.imag())};
      ConvertSinToImpedance(t, 0, board);
      EXPECT_NEAR(t[0].Re, z.real(), r * 1e-4);
      EXPECT_NEAR(t[0].Im, z.imag(), r * 1e-4);
      // Current sense: H = V' Rs / (Z + Rs) with V' = 3.11587 V (box model not 3 or 6).
      board.qc_box_model = 0;
      const std::complex<double> hs =
          v * 3.11587 * double(board.sense_resistance) / (z + double(board.sense_resistance));
      t[0] = {1000, static_cast<float>(hs.real()), static_cast<float>(hs.imag())};
      ConvertSinToImpedance(t, 1, board);
      EXPECT_NEAR(t[0].Re, z.real(), r * 1e-3);
      EXPECT_NEAR(t[0].Im, z.imag(), r * 1e-3);
    }
  }
}

}  // namespace
}  // namespace vorn
