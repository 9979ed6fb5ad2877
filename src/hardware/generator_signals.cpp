#include "hardware/generator_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {

namespace {

// The loop-length search runs in single precision, as the periods are accumulated sample
// counts and a double search would pick other loop lengths for some frequencies.
float Frac(float v) {
  return v - std::floor(v);
}

int RoundInt(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

std::int16_t RoundToSample(double v) {
  const double r = std::nearbyint(v);
  return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

SinePlan PlanSine(float rate, float frequency, float time_on_ms, float time_off_ms) {
  SinePlan plan;
  if (!(frequency > 0.0f) || !std::isfinite(frequency) || !(rate > 0.0f)) return plan;
  const float p = rate / frequency;
  // Above the sampling rate there is no waveform; a period longer than the play buffer
  // (below 1.47 Hz at 48000) cannot loop.
  if (!std::isfinite(p) || p < 1.0f || p > static_cast<float>(kMaxLoopSamples)) return plan;
  if (p > 2000.0f || Frac(p) < 0.0005f) {
    plan.tone_samples = RoundInt(p);
    plan.periods = 1;
    plan.period = static_cast<float>(plan.tone_samples);
  } else {
    float sum = p;
    int k = 1;
    do {
      sum += p;
      ++k;
    } while (!(sum > 2000.0f || Frac(sum) < 0.0005f));
    plan.tone_samples = RoundInt(sum);
    plan.periods = k;
    plan.period = static_cast<float>(plan.tone_samples) / static_cast<float>(k);
  }

  // Negative or absurd times are held to a range whose sample counts stay far inside int.
  const auto sane = [](float ms) {
    return std::isfinite(ms) ? std::clamp(ms, 0.0f, 1.0e6f) : 0.0f;
  };
  const float on = sane(time_on_ms);
  const float off = sane(time_off_ms);
  if (on != 0.0f || off != 0.0f) {
    const int on_samples = RoundInt(rate * on / 1000.0f);
    const int loop = plan.tone_samples;
    if (on_samples > loop) plan.tone_samples = loop * ((on_samples + loop - 1) / loop);
    plan.off_samples = RoundInt(rate * off / 1000.0f);
  }
  return plan;
}

std::vector<std::int16_t> BuildSine(const SinePlan& plan, float scale) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(plan.Length()), 0);
  const double amplitude = static_cast<double>(scale) * 32767.0;
  const double w = 2.0 * std::numbers::pi / plan.period;
  for (int i = 0; i < plan.tone_samples; ++i) out[i] = RoundToSample(std::sin(w * i) * amplitude);
  return out;
}

int TwoToneBin(float rate, float frequency) {
  const double delta = static_cast<double>(rate) / kTwoToneLength;
  if (!(frequency > 0.0f) || !std::isfinite(frequency)) return 0;
  // Exact multiples stay on their bin: the grid spacing is a power-of-two fraction of the
  // rate, so the division is exact for grid frequencies. Bins repeat every 16384, so a
  // nonsensically high frequency is held where the index cannot overflow.
  const double g = std::ceil(static_cast<double>(frequency) / delta);
  return static_cast<int>(std::min(g, 1.0e6));
}

std::vector<std::int16_t> BuildTwoTone(float rate, float f1, float f2, float level1_percent,
                                       float level2_percent, float scale) {
  const int g = TwoToneBin(rate, f1);
  const int h = TwoToneBin(rate, f2);
  const double a1 = static_cast<double>(scale) * (level1_percent / 100.0 * 32767.0);
  const double a2 = static_cast<double>(scale) * (level2_percent / 100.0 * 32767.0);
  std::vector<std::int16_t> out(kTwoToneLength);
  const double w = 2.0 * std::numbers::pi / kTwoToneLength;
  for (int i = 0; i < kTwoToneLength; ++i) {
    // Reduce the phase index modulo the length so large i*g stays exact.
    const double s1 =
        std::sin(w * static_cast<double>((static_cast<long>(i) * g) % kTwoToneLength));
    const double s2 =
        std::sin(w * static_cast<double>((static_cast<long>(i) * h) % kTwoToneLength));
    out[i] = RoundToSample(a1 * s1 + a2 * s2);
  }
  return out;
}

void ApplyScale(std::span<std::int16_t> samples, float scale) {
  if (!(scale < 1.0f)) return;
  for (auto& s : samples) s = RoundToSample(static_cast<double>(s) * scale);
}

}  // namespace vorn
