/*
 * Plans and generates the exponential sine sweep. PlanSweep turns frequencies and times into
 * sample counts, L and fade lengths; SweepWaveform evaluates the sweep with those fades, and
 * SweepExcitation scales it to counts and appends the silent tail. FrequencyAt and HarmonicOffset
 * derive frequencies and harmonic positions from the same L.
 */
#include "sweep/sweep_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "hardware/generator_signals.h"

namespace vorn {

double SweepPlan::HarmonicOffset(int k) const {
  // With f1 = 10, f2 = 22000, T = 2 s: L = 2 / ln 2200 ≈ 0.2599 s, so harmonic 2 lands about
  // 0.2599 · 0.6931 · 48000 ≈ 8646 samples ahead.
  return L * std::log(static_cast<double>(k)) * rate;
}

double SweepPlan::FrequencyAt(double n) const {
  return f1 * std::exp(n / rate / L);
}

double SweepPlan::FullLevelLow() const {
  return FrequencyAt(fade_in);
}

double SweepPlan::FullLevelHigh() const {
  return FrequencyAt(sweep_samples - 1 - fade_out);
}

SweepPlan PlanSweep(double f1, double f2, double seconds, double tail_seconds, double rate) {
  if (!(rate > 0.0) || !(f1 > 0.0) || !(f2 > f1) || !(f2 <= rate / 2.0) || !(seconds > 0.0) ||
      !(tail_seconds > 0.0))
    throw std::invalid_argument("sweep: 0 < f1 < f2 <= rate / 2 and positive times needed");
  SweepPlan p;
  p.f1 = f1;
  p.f2 = f2;
  p.rate = rate;
  p.sweep_samples = static_cast<int>(std::lround(seconds * rate));
  p.tail_samples = static_cast<int>(std::lround(tail_seconds * rate));
  p.L = seconds / std::log(f2 / f1);
  auto octaves = [&](double o) {
    const double n = p.L * std::numbers::ln2 * o * rate;
    // At least one sample, since the fades divide by their length, and at most a quarter of the
    // sweep. With L ≈ 0.2599 s at 48000 Hz, 1/6 octave gives 1441 samples and 1/24 gives 360.
    return std::clamp(static_cast<int>(std::lround(n)), 1, p.sweep_samples / 4);
  };
  p.fade_in = octaves(kSweepFadeInOctaves);
  p.fade_out = octaves(kSweepFadeOutOctaves);
  return p;
}

SweepPlan PlanSweep(const TSweepSettings& s) {
  return PlanSweep(s.StartFreq, s.StopFreq, s.Seconds, s.TailSeconds, s.Rate);
}

std::vector<double> SweepWaveform(const SweepPlan& p) {
  std::vector<double> x(static_cast<std::size_t>(p.sweep_samples));
  const double k = 2.0 * std::numbers::pi * p.f1 * p.L;
  for (int n = 0; n < p.sweep_samples; ++n) {
    const double t = n / p.rate;
    // The phase 2π f1 L (e^(t/L) − 1) has instantaneous frequency f1 e^(t/L); expm1 keeps
    // precision near t = 0, where the phase is tiny.
    double v = std::sin(k * std::expm1(t / p.L));
    if (n < p.fade_in) v *= 0.5 * (1.0 - std::cos(std::numbers::pi * n / p.fade_in));
    const int from_end = p.sweep_samples - 1 - n;
    // from_end reaches 0 at the last sample, so the sweep ends at exactly zero.
    if (from_end < p.fade_out)
      v *= 0.5 * (1.0 - std::cos(std::numbers::pi * from_end / p.fade_out));
    x[static_cast<std::size_t>(n)] = v;
  }
  return x;
}

std::vector<std::int16_t> SweepExcitation(const SweepPlan& p, double amplitude) {
  const std::vector<double> x = SweepWaveform(p);
  // The tail's zeros come from this initialisation; only the first sweep_samples values are
  // overwritten.
  std::vector<std::int16_t> out(static_cast<std::size_t>(p.Total()), 0);
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = RoundToSample(amplitude * x[i]);
  return out;
}

double SweepAmplitude(float signal_scale) {
  // A scale above 1 clamps to full scale, 32767.
  return 32767.0 * std::min(static_cast<double>(signal_scale), 1.0);
}

}  // namespace vorn
