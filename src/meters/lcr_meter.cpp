/*
 * Drives the LCR meter. It builds 34 test frequencies, each a whole number of periods in an
 * integer sample count. Measure plays a tone cycle, demodulates one block from the middle of the
 * capture, and corrects it by the calibration. EvaluateLcr inverts the source divider and says how
 * far to move the step. Calibration and delay come from function slots set before Start.
 */
#include "meters/lcr_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/filters.h"
#include "core/levels.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "meters/meter_settings.h"

namespace vorn {
namespace {

constexpr int kRate = 48000;
constexpr int kTableMask = kLcrTableSize - 1;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The shortest burst is this many samples of tone, played in a cycle of at least the other.
constexpr std::size_t kMinToneSamples = 9600;
constexpr std::size_t kMinCycleSamples = 12000;
// Play and capture frames; the longest cycle (10 Hz, four blocks of 9600) fits within them.
constexpr std::size_t kSignalFrames = 48000;

// An empty function in either slot means no source.
std::function<std::vector<LcrCalPoint>()>& CalibrationSource() {
  static std::function<std::vector<LcrCalPoint>()> source;
  return source;
}

std::function<int()>& DelaySource() {
  static std::function<int()> source;
  return source;
}

std::array<LcrStep, kLcrSteps> MakeSteps() {
  std::array<LcrStep, kLcrSteps> steps{};
  for (int k = 0; k < kLcrSteps; ++k) {
    const double f = 10.0 * std::pow(10.0, k / 10.0);
    const double p = kRate / f;
    int b = 1;
    double sum = p;
    if (p <= 200.0) {
      while (sum <= 200.0) {
        sum += p;
        ++b;
      }
    }
    const auto c = static_cast<std::int32_t>(std::nearbyint(sum));
    LcrStep& s = steps[static_cast<std::size_t>(kLcrSteps - 1 - k)];
    const double period = static_cast<double>(c) / b;
    s.Freq = static_cast<float>(kRate / period);
    s.Period = static_cast<float>(period);
    s.Block = 2 * c;
    s.Periods = 2 * b;
    s.Total = c;
  }
  return steps;
}

}  // namespace

const std::array<LcrStep, kLcrSteps>& LcrSteps() {
  static const std::array<LcrStep, kLcrSteps> steps = MakeSteps();
  return steps;
}

LcrCalibration::LcrCalibration(std::vector<LcrCalPoint> points) : points_(std::move(points)) {}

// Returns the first record at or above freq in stored order, or the last one.
std::optional<TComplex> LcrCalibration::At(float freq) const {
  if (points_.empty()) return std::nullopt;
  const LcrCalPoint* pick = &points_.back();
  for (const LcrCalPoint& p : points_) {
    if (p.Freq >= freq) {
      pick = &p;
      break;
    }
  }
  if (!std::isfinite(pick->Re) || !std::isfinite(pick->Im)) return std::nullopt;
  if (pick->Re == 0.0f && pick->Im == 0.0f) return std::nullopt;
  return TComplex{pick->Re, pick->Im};
}

void SetLcrCalibrationSource(std::function<std::vector<LcrCalPoint>()> source) {
  CalibrationSource() = std::move(source);
}

void SetLcrAnalysisDelaySource(std::function<int()> source) {
  DelaySource() = std::move(source);
}

// Uses Z = V·149.65/(Vout − V). The step move is |10·log10(|V|/0.08)| rounded and capped at 34,
// and applies only outside 0.075…0.1125 V. Example: |V| = 0.04 V gives 3, so an inductor moves −3
// and a capacitor +3.
LcrEvaluation EvaluateLcr(TComplex v, double vout, double freq, int parameter,
                          std::string_view unit) {
  const TComplex out{static_cast<float>(vout), 0.0f};
  const TComplex diff = CSub(out, v);
  const float mag = CAbs(v);
  // An open input reads the generator itself: no divider, an impedance beyond any range.
  const float inf = std::numeric_limits<float>::infinity();
  const TComplex z = (diff.Re == 0.0f && diff.Im == 0.0f)
                         ? TComplex{inf, inf}
                         : CDiv(CMul(v, TComplex{static_cast<float>(kLcrSourceOhms), 0.0f}), diff);
  const double d = std::abs(10.0 * std::log10(std::max<double>(mag, 1e-30) / kLcrTargetVolts));
  const int s = static_cast<int>(std::min(std::nearbyint(d), double{kLcrSteps}));
  const double w = kTwoPi * freq;
  LcrEvaluation e;
  const int sign = mag < kLcrLowVolts ? -1 : mag > kLcrHighVolts ? 1 : 0;
  switch (parameter) {
    case kMeterInductance: {
      double l = z.Im / w;
      if (unit == "mH") l *= 1000.0;
      e.value = static_cast<float>(l);
      e.step_change = sign * s;  // too low a voltage: a higher frequency (smaller index)
      break;
    }
    case kMeterCapacitance:
      // Microfarads from |Z|, whatever unit is given.
      e.value = static_cast<float>(1.0e6 / (CAbs(z) * w));
      e.step_change = -sign * s;  // too low a voltage: a lower frequency (larger index)
      break;
    case kMeterResistance:
      e.value = unit == "kOhm" ? CAbs(z) / 1000.0f : CAbs(z);
      break;
    default:
      break;
  }
  return e;
}

// Correlates against cosine and sine at 2b cycles per 2c samples, which is whole periods; at 1000
// Hz omega is 2π·10/480.
TComplex DemodulateLcr(const std::int16_t* x, const LcrStep& step, const float* table) {
  const int n = step.Block;
  const double omega = kTwoPi * step.Periods / n;
  double re = 0.0, im = 0.0;
  for (int k = 0; k < n; ++k) {
    re += x[k] * static_cast<double>(TableCos(table, kTableMask, k * omega));
    im += x[k] * static_cast<double>(TableSin(table, kTableMask, k * omega));
  }
  return {static_cast<float>(re / n), static_cast<float>(-im / n)};
}

LcrTone BuildLcrTone(const LcrStep& s, const float* table, double scale, std::int16_t* play) {
  const auto n = static_cast<std::size_t>(s.Block);
  for (std::size_t i = 0; i < n; ++i) {
    const double phase = kTwoPi * static_cast<double>(i) / s.Period;
    play[i] = static_cast<std::int16_t>(
        std::clamp(std::nearbyint(TableSin(table, kTableMask, phase) * scale), -32768.0, 32767.0));
  }
  // At least four blocks and 9600 tone samples: 1000 Hz gives 20 blocks, and 10 Hz gives 4.
  std::size_t repeats = 2;
  while (repeats * n < kMinToneSamples || repeats <= 3) ++repeats;
  for (std::size_t r = 1; r < repeats; ++r) std::copy_n(play, n, play + r * n);
  const std::size_t length = std::max(repeats * n, kMinCycleSamples);
  std::fill(play + repeats * n, play + length, std::int16_t{0});
  return {length, repeats};
}

void LcrMeter::Start() {
  table_.assign(kLcrTableSize, 0.0f);
  MakeSineTable(kLcrTableSize, table_.data());
  (void)LcrSteps();
  calibration_ =
      LcrCalibration(CalibrationSource() ? CalibrationSource()() : std::vector<LcrCalPoint>{});
  // Both the board record and the hardware are set, so the Vout that Reading passes on matches the
  // tone played.
  Board().OutputLevel = 0.0f;
  SetOutputLevel(0.0f);
  Board().InputRange = 0;
  SetInputRange(0);
  step_ = step_used_ = kLcrStartStep;
  running_ = true;
}

void LcrMeter::Stop() {
  if (!running_) return;
  running_ = false;
  // Measure rebuilds an empty table, so it still has one after Stop.
  table_.clear();
  table_.shrink_to_fit();
  FreeSignalBuffers();
}

void LcrMeter::SetStep(int step) {
  step_ = std::clamp(step, 0, kLcrSteps - 1);
}

TComplex LcrMeter::Measure(int step) {
  if (table_.empty()) {
    table_.assign(kLcrTableSize, 0.0f);
    MakeSineTable(kLcrTableSize, table_.data());
  }
  const LcrStep& s = LcrSteps()[static_cast<std::size_t>(std::clamp(step, 0, kLcrSteps - 1))];
  CloseOutput();
  CloseInput();
  OpenOutput(kRate);
  OpenInputStereo(kRate);
  AllocSignalBuffers(kSignalFrames);
  SignalBuffers& sb = Signals();
  const auto n = static_cast<std::size_t>(s.Block);
  const LcrTone tone =
      BuildLcrTone(s, table_.data(), Board().SignalScale * 32767.0, sb.play.data());
  const std::size_t length = tone.length, repeats = tone.blocks;
  int delay = 0;
  PlayAndCapture(length, 1, 0, sb.play.data(), sb.capture.data(), delay);
  const int setting = DelaySource() ? DelaySource()() : 0;
  // Starts at the middle block plus the delay (negative delays count as 0), capped so n samples
  // fit in the cycle; at 1000 Hz that is 4800 + delay, at most 11520.
  const std::size_t start =
      std::min(n * (repeats / 2) + static_cast<std::size_t>(std::max(setting, 0)), length - n);
  TComplex x = DemodulateLcr(sb.capture.data() + start, s, table_.data());
  // Input ranges −4…4 map to RangeGain entries 0…8.
  const double g = Board().RangeGain[std::clamp(Board().InputRange, -4, 4) + 4];
  const auto volts = static_cast<float>(2.0 / (g * 32767.0));
  x = {x.Re * volts, x.Im * volts};
  // The tone is played as a sine, which the cosine-referenced demodulation sees at -90
  // degrees. The divider's formula takes the generator's own tone for the real reference
  // (an open input then reads V = Vout, not 106 ohm). The sinusoidal calibration is the
  // loop read in that same sine convention (a wire reads -90 degrees, times the chain's
  // gain and phase), so dividing by it makes the tone real by itself; without it the
  // voltage is turned by +90 degrees.
  if (const auto c = calibration_.At(s.Freq)) return CDiv(x, *c);
  return {-x.Im, x.Re};
}

float LcrMeter::Reading(int parameter, std::string_view unit) {
  // Kept before the step moves, so Frequency() names this reading's step.
  step_used_ = step_;
  const TComplex v = Measure(step_);
  last_volts_ = CAbs(v);
  const LcrEvaluation e =
      EvaluateLcr(v, DbuToVrms(Board().OutputLevel),
                  LcrSteps()[static_cast<std::size_t>(step_)].Freq, parameter, unit);
  // SetStep clamps the moved step to 0…33.
  SetStep(step_ + e.step_change);
  return e.value;
}

}  // namespace vorn
