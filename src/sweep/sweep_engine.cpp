/*
 * Measures a sine sweep and turns it into scaled linear and harmonic impulse responses. InverseFor
 * caches the excitation and its inverse filter. Each MeasurePass plays and records the excitation,
 * autoranges, and aligns the chosen channel to the reference channel. Analyse deconvolves the
 * averaged capture and applies the MLS-compatible scale. It uses pass_latency from the last
 * MeasurePass, so a pass must come first. SweepAveraging runs one pass per Step, and MeasureSweep
 * loops Step until it is done.
 */
#include "sweep/sweep_engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/mls_sequence.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "mls/mls_deconvolve.h"
#include "mls/mls_engine.h"
#include "sweep/sweep_settings_edit.h"

namespace vorn {
namespace {

// A pass whose channel peak is above this count is marked overloaded. It sits just below the
// 16-bit limit.
constexpr int kOverload = 32700;
constexpr int kMaxRangeSteps = 9;  // -4 .. +4: autoranging cannot need more

void Notify(const std::function<void(int)>& f, int v) {
  if (f) f(v);
}

void RequireUsable(const TSweepSettings& s) {
  if (auto problem = SweepSettingsProblem(s)) throw std::invalid_argument(*problem);
}

// abs is taken on int, so -32768 gives 32768 without overflow.
int ChannelPeak(const std::vector<std::int16_t>& mono) {
  int peak = 0;
  for (std::int16_t v : mono) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

}  // namespace

// The sweep responses come out on the MLS impulse scale. For example, with SignalScale 0.5 the
// chip is half of kMlsAmplitude, while any SignalScale above 1 is clamped to a full chip.
double SweepImpulseScale(const TSweepSettings& s) {
  // An MLS impulse is formed so that a capture equal to its sequence at kMlsReferenceChip
  // reads kUnitPulse; its chips are kMlsAmplitude times the generator's fine scale.
  const double mls_chip = kMlsAmplitude * std::min(static_cast<double>(Board().SignalScale), 1.0);
  return kUnitPulse * mls_chip / kMlsReferenceChip * CaptureVoltsPerCount(s.Unit, s.Channel);
}

// The excitation and inverse are rebuilt only when the amplitude or the plan's f1, f2, sweep or
// tail length changes. Otherwise the cached filter is returned and its transforms are not redone.
// The reference stays valid until a call that rebuilds it.
const SweepInverse& TSweepEngine::InverseFor(const TSweepSettings& s) {
  RequireUsable(s);
  const SweepPlan plan = PlanSweep(s);
  const double amplitude = SweepAmplitude(Board().SignalScale);
  const bool same = inverse_ && inverse_amplitude_ == amplitude && inverse_->Plan().f1 == plan.f1 &&
                    inverse_->Plan().f2 == plan.f2 &&
                    inverse_->Plan().sweep_samples == plan.sweep_samples &&
                    inverse_->Plan().tail_samples == plan.tail_samples;
  if (!same) {
    excitation_ = SweepExcitation(plan, amplitude);
    inverse_ = std::make_unique<SweepInverse>(plan, excitation_);
    inverse_amplitude_ = amplitude;
  }
  return *inverse_;
}

void TSweepEngine::MeasurePass(const TSweepSettings& s, std::vector<float>& aligned) {
  const SweepInverse& inverse = InverseFor(s);
  const std::size_t n = static_cast<std::size_t>(inverse.Plan().Total());
  // Here the box watch is paused with 0. Resume's destructor sends 1 even when the pass throws.
  Notify(callbacks.timer_enable, 0);
  // The box watch restarts however the pass ends (a device that stops delivering throws).
  struct Resume {
    const std::function<void(int)>& f;
    ~Resume() { Notify(f, 1); }
  } resume{callbacks.timer_enable};

  CloseOutput();
  CloseInput();
  // Both devices are closed and reopened at 48000 on every pass.
  OpenOutput(48000);
  OpenInputStereo(48000);

  // The capture is interleaved stereo, so it holds 2n samples.
  capture_.assign(2 * n, 0);
  std::vector<std::int16_t> mono(n);
  int delay = 0;
  const bool box = BoxPresent();
  auto cycle = [&] {
    PlayAndCaptureStereo(n, 1, excitation_.data(), capture_.data(), delay);
    ReduceToMono(n, s.Channel, capture_.data(), mono.data());
    return ChannelPeak(mono);
  };
  int peak = cycle();
  if (autorange) {
    // This allows at most 9 more cycles, and only while AutoRange asks for another. The peak kept
    // is the one from the last cycle.
    for (int i = 0; i < kMaxRangeSteps && AutoRange(peak, 0.0f); ++i) peak = cycle();
    Notify(callbacks.input_range_shown, Board().InputRange);
  }
  // A range the box did not switch would scale the whole result wrongly.
  RequireBoxAnswering(box);
  // Overload is judged on the final cycle's peak alone.
  overload = peak > kOverload;

  int lag = 0;
  // Channel 1 is deconvolved and its peak gives the lag. The measured channel is then rotated
  // circularly by that lag. For example, with lag -3 and n 1000, aligned[0] = mono[997].
  if (s.Alignment == kAlignReference) {
    std::vector<std::int16_t> reference(n);
    ReduceToMono(n, 1, capture_.data(), reference.data());
    scratch_.assign(reference.begin(), reference.end());
    std::vector<float> response;
    inverse.Deconvolve(scratch_, response);
    lag = ReferenceLag(response);
  }
  aligned.resize(n);
  const std::int64_t len = static_cast<std::int64_t>(n);
  for (std::int64_t i = 0; i < len; ++i)
    aligned[static_cast<std::size_t>(i)] =
        mono[static_cast<std::size_t>(((i + lag) % len + len) % len)];
  // The reported latency is the capture delay plus the alignment shift.
  pass_latency = delay + lag;
}

TSweepResult TSweepEngine::Analyse(const TSweepSettings& s, std::span<const float> aligned) {
  const SweepInverse& inverse = InverseFor(s);
  inverse.Deconvolve(aligned, scratch_);
  // The linear response is s.Size samples long. SeparateResponses throws when s.Size is no more
  // than kSweepLead.
  SweepResponses parts = SeparateResponses(scratch_, inverse.Plan(), s.Size);
  const float k = static_cast<float>(SweepImpulseScale(s));
  TSweepResult r;
  r.N = s.Size;
  r.linear = std::move(parts.linear);
  for (float& v : r.linear) v *= k;
  for (std::size_t h = 0; h < parts.harmonics.size(); ++h) {
    r.harmonics[h] = std::move(parts.harmonics[h]);
    for (float& v : r.harmonics[h]) v *= k;
  }
  // Every harmonic is cut with the same HarmonicResponseSize, so the first one gives the size for
  // all.
  r.harmonic_size = static_cast<int>(r.harmonics[0].size());
  r.latency = pass_latency;
  return r;
}

SweepAveraging::SweepAveraging(TSweepEngine& engine, const TSweepSettings& s)
    : engine_(engine), s_(s), passes_(std::max(1, s.Averages)) {
  RequireUsable(s_);
}

bool SweepAveraging::Step() {
  if (Done()) return true;
  engine_.MeasurePass(s_, pass_);
  ++done_;
  // A clipped pass spoils the average however clean the others were.
  any_overload_ = any_overload_ || engine_.overload;
  // The accumulator is sized on the first pass. Later passes have the same length because the
  // settings are fixed for the whole run.
  if (acc_.empty()) acc_.assign(pass_.size(), 0.0);
  for (std::size_t i = 0; i < acc_.size(); ++i) acc_[i] += pass_[i];
  if (done_ < passes_) {
    Notify(engine_.callbacks.pass_done, done_);
    return false;
  }
  // The average is summed in double. With 4 passes, each sample becomes the sum divided by 4.
  for (std::size_t i = 0; i < acc_.size(); ++i) pass_[i] = static_cast<float>(acc_[i] / passes_);
  // The latency in the result is the one from the final pass.
  TSweepResult r = engine_.Analyse(s_, pass_);
  r.overload = any_overload_;
  engine_.result = std::move(r);
  engine_.overload = any_overload_;
  engine_.data_present = true;
  return true;
}

// This blocks until every pass has run and the result is published.
void MeasureSweep(TSweepEngine& engine, const TSweepSettings& s) {
  SweepAveraging run(engine, s);
  while (!run.Step()) {
  }
}

}  // namespace vorn
