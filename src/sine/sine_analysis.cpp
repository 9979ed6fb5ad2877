/*
 * Turns a stepped-sine capture into complex readings. Each step's analysed samples are optionally
 * Hann-weighted and summed against the sine table at the fundamental and at harmonics 2 to 5, then
 * scaled by range gain and, for SPL, by microphone sensitivity. The readings are stored in reverse
 * step order. Calibration divides each reading by a calibration entry found through a forward-only
 * scan. The impedance conversion passes the fundamental through separate re/im vectors.
 */
#include "sine/sine_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "hardware/board.h"
#include "hardware/microphone.h"

namespace vorn {

// The level in dB becomes a linear ratio divided by the calibration scale: -6 dB gives 0.501 /
// 1.2903, about 0.388.
float SinCalibratedDrive(float level_db) {
  return static_cast<float>(std::pow(10.0, level_db / 20.0) / kSinCalibrationScale);
}

SinScale CurrentSinScale() {
  SinScale s;
  std::copy(std::begin(Board().RangeGain), std::end(Board().RangeGain), s.range_gain.begin());
  s.mic_sens_a = MicSensitivity(MicInput::A);
  s.mic_sens_b = MicSensitivity(MicInput::B);
  return s;
}

namespace {

// x[c] (0.5 - 0.5 cos(2 pi c / (L-1))), rounded to 16 bits.
void HannWeighted(const std::int16_t* x, int length, std::vector<std::int16_t>& out) {
  out.resize(static_cast<std::size_t>(length));
  // Dividing by L - 1 makes the window zero at both the first and the last sample.
  const double span = static_cast<double>(length - 1);
  for (int c = 0; c < length; ++c) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * c / span);
    // The clamp keeps the rounded product within int16 range before the cast.
    out[c] = static_cast<std::int16_t>(std::clamp(std::nearbyint(x[c] * w), -32768.0, 32767.0));
  }
}

// The sums over whole periods with the table at the nearest entry, times `k`.
TComplex PlainSum(const std::int16_t* x, int length, int periods, double k) {
  const auto& table = SinTable();
  constexpr int kQuarter = kSinTableEntries / 4;
  constexpr int kMask = kSinTableEntries - 1;
  double re = 0.0, im = 0.0;
  for (int c = 0; c < length; ++c) {
    // The 64-bit product keeps periods × c from overflowing for long steps. Reading a quarter of
    // the table ahead turns the sine entry into the cosine.
    const int i = SinTableIndex(std::int64_t{periods} * c, length);
    re += x[c] * static_cast<double>(table[(i + kQuarter) & kMask]);
    im += x[c] * static_cast<double>(table[i]);
  }
  // The imaginary part is negated to give the -(1/L) sum of x × sin.
  return {static_cast<float>(re * k), static_cast<float>(-im * k)};
}

}  // namespace

TComplex SinFourierSum(const std::int16_t* x, int length, int periods, bool hann) {
  if (!hann) return PlainSum(x, length, periods, 1.0 / length);
  std::vector<std::int16_t> w;
  HannWeighted(x, length, w);
  // The Hann window's mean is one half, so the scale is doubled to restore the amplitude.
  return PlainSum(w.data(), length, periods, 2.0 / length);
}

void ComputeSinTables(const TSinSettings& s, const TSinStepTable& steps,
                      std::span<const std::int16_t> capture, const SinScale& scale,
                      TSinResults& out) {
  // Reset first, so steps and harmonics that are not measured stay zero.
  out = TSinResults{};
  const int n = std::clamp(steps.Count, 0, kSinMaxSteps);
  const auto at = SinStepOffsets(steps);
  double spl = 1.0;
  if (s.Unit == kSinDbspl) {
    const float sens = s.Channel == kSinChB ? scale.mic_sens_b : scale.mic_sens_a;
    // Sensitivity is in mV/Pa, so 1000 / sens converts volts to pascals: 17 mV/Pa gives about 58.8
    // Pa per volt. A sensitivity that is not positive leaves the reading in volts.
    spl = sens > 0.0f ? 1000.0 / sens : 1.0;
  }
  std::vector<std::int16_t> weighted;
  for (int j = 0; j < n; ++j) {
    const TSinStep& st = steps.Steps[j];
    // The first step whose samples run past the end of the capture ends the loop, so that step and
    // all later ones stay zero.
    if (at[j] + static_cast<std::size_t>(st.Length) > capture.size()) break;
    const std::int16_t* x = capture.data() + at[j];
    // The weighting is the same for the fundamental and every harmonic: once per step.
    if (s.Hann) {
      HannWeighted(x, st.Length, weighted);
      x = weighted.data();
    }
    const double sum_scale = (s.Hann ? 2.0 : 1.0) / st.Length;
    // The clamp keeps range + 4 within the nine gain entries.
    const int range = std::clamp<int>(st.Range, -4, 4);
    const double g = 2.0 / (scale.range_gain[range + 4] * 32767.0) * spl;
    // Step j is stored at n - 1 - j, so the tables hold the steps in reverse order.
    const int idx = n - 1 - j;
    auto put = [&](TSinPoint& p, int periods) {
      const TComplex c = PlainSum(x, st.Length, periods, sum_scale);
      p = {st.Freq, static_cast<float>(c.Re * g), static_cast<float>(c.Im * g)};
    };
    put(out.Fundamental[idx], st.Periods);
    for (int h = 2; h <= 5; ++h) {
      // A 5 kHz step measures its 4th harmonic (20 kHz) but skips its 5th (25 kHz).
      if (static_cast<double>(h) * st.Freq > kSinHarmonicLimit) continue;
      put(out.Harmonics[h - 2][idx], h * st.Periods);
    }
  }
}

namespace {

TSinPoint Divide(const TSinPoint& p, const TSinPoint& c) {
  // The function computes p × conj(c) / |c|²; LogFloor keeps a zero calibration entry from
  // dividing by zero.
  const float d = c.Re * c.Re + c.Im * c.Im + LogFloor;
  return {p.Freq, (c.Re * p.Re + c.Im * p.Im) / d, (c.Re * p.Im - c.Im * p.Re) / d};
}

}  // namespace

void ApplySinCalibration(TSinTable& fundamental, const TSinTable& cal) {
  const int nc = SinTableCount(cal);
  if (nc == 0) return;
  int k = 0;
  const int n = SinTableCount(fundamental);
  for (int i = 0; i < n; ++i) {
    while (k < nc - 1 && cal[k].Freq < fundamental[i].Freq) ++k;
    fundamental[i] = Divide(fundamental[i], cal[k]);
  }
}

void ApplySinHarmonicCalibration(TSinTable& harmonic, int h, const TSinTable& cal) {
  const int nc = SinTableCount(cal);
  if (nc == 0) return;
  int k = 0;
  // The scan stops at the first zero frequency, which marks an unmeasured entry.
  for (int i = 0; i < kSinMaxSteps && harmonic[i].Freq != 0.0f; ++i) {
    const float target = static_cast<float>(h) * harmonic[i].Freq;
    while (k < nc - 1 && cal[k].Freq < kSinPlanCap && cal[k].Freq < target) ++k;
    harmonic[i] = Divide(harmonic[i], cal[k]);
  }
}

void ConvertSinToImpedance(TSinTable& fundamental, std::uint8_t impedance_mode,
                           const MlsImpedanceBoard& board) {
  const int n = SinTableCount(fundamental);
  std::vector<float> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    re[i] = fundamental[i].Re;
    im[i] = fundamental[i].Im;
  }
  // The conversion works on separate re and im vectors, so the results are copied out and back.
  ConvertToImpedanceAtDrive(re, im, impedance_mode, SinCalibratedDrive(board.output_level_db),
                            board);
  for (int i = 0; i < n; ++i) {
    fundamental[i].Re = re[i];
    fundamental[i].Im = im[i];
  }
}

}  // namespace vorn
