/*
 * Runs the stepped or continuous sine measurement against the board, one piece per Step call. A
 * SinSweep copies the engine's edited settings into running and builds the frequency plan, the
 * step table, per-step offsets and the whole stimulus. Each Step disables the window's timer,
 * opens the audio devices once, and runs the auto delay, one step or the continuous playback. It
 * re-enables the timer on every exit. Captured samples accumulate in the sweep's own buffer; only
 * Commit, for a measurement sweep, computes, calibrates and converts them and publishes them to
 * the engine.
 */
#include "sine/sine_engine.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/levels.h"
#include "core/measurement_date.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "sine/sine_analysis.h"
#include "sine/sine_calibration.h"
#include "sine/sine_settling.h"

namespace vorn {
namespace {

// Samples played in the auto-delay measurement; the capture buffer is twice this size.
constexpr std::size_t kAutoDelayBuffer = 21000;

int PeakAbs(const std::int16_t* x, std::size_t n) {
  int peak = 0;
  for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(x[i])));
  return peak;
}

}  // namespace

TSinEngine& SinEngine() {
  static TSinEngine engine;
  return engine;
}

SinSweep::SinSweep(TSinEngine& engine, SinSweepKind kind)
    : e_(engine), kind_(kind), previous_running_(engine.running), previous_edited_(engine.edited) {
  if (kind_ == SinSweepKind::Measurement) {
    e_.edited.Date = MeasurementDateNow();
    e_.edited.RelRef = RelativeReferenceDb();
  }
  e_.running = e_.edited;
  const TSinSettings& s = e_.running;
  table_ = SinStepTableFor(SinFrequencyPlan(s.FreqMin, s.FreqMax, s.Resolution));
  offsets_ = SinStepOffsets(table_);
  // The board's signal scale, clamped to 0 ... 1, sets the stimulus amplitude for the whole sweep.
  amplitude_ = std::clamp(Board().SignalScale, 0.0f, 1.0f);
  stimulus_ = SinStimulus(table_, amplitude_);
  capture_.assign(stimulus_.size(), 0);
  // With auto delay off, the first Step goes straight to measuring.
  delay_done_ = !s.AutoDelay;
}

SinSweep::~SinSweep() {
  // An abandoned sweep restores the engine's settings, as a user stop would.
  if (!done_ && !stopped_) Stop();
}

void SinSweep::Notify(int on) {
  if (e_.callbacks.timer_enable) e_.callbacks.timer_enable(on);
}

void SinSweep::Open() {
  if (opened_) return;
  opened_ = true;
  if (GeneratorPlaying()) StopGenerator();
  CloseOutput();
  CloseInput();
  OpenOutput(kSinSampleRate);
  OpenInputStereo(kSinSampleRate);
}

bool SinSweep::Step() {
  if (done_ || stopped_) return true;
  // Resume's destructor sends Notify(1) on every return path, including an exception from the
  // hardware calls.
  struct Resume {
    SinSweep& s;
    ~Resume() { s.Notify(1); }
  } resume{*this};
  Notify(0);
  Open();
  // The auto delay takes a Step call of its own, so Step returns false even though no step was
  // measured.
  if (!delay_done_) {
    AutoDelay();
    delay_done_ = true;
    return false;
  }
  // A continuous sweep plays everything in this one call and completes.
  if (!e_.running.Stepped) {
    Continuous();
    Commit();
    return true;
  }
  OneStep();
  if (next_ < table_.Count) return false;
  Commit();
  return true;
}

void SinSweep::RunToEnd() {
  while (!Step()) {
  }
}

void SinSweep::Stop() {
  if (done_ || stopped_) return;
  e_.running = previous_running_;
  e_.edited = previous_edited_;
  stopped_ = true;
}

void SinSweep::AutoDelay() {
  const TSinStep tone = SinStepFor(e_.running.AutoDelayFreq);
  std::vector<std::int16_t> play(kAutoDelayBuffer, 0), rec(2 * kAutoDelayBuffer, 0);
  SinStepSamples(tone, amplitude_,
                 play.data());  // 2m samples: well inside the buffer for any frequency >= 10 Hz
  int lag = 0;
  if (e_.callbacks.playing) e_.callbacks.playing(true);
  PlayAndCapture(kAutoDelayBuffer, 1, e_.running.Channel, play.data(), rec.data(), lag);
  if (e_.callbacks.playing) e_.callbacks.playing(false);
  // The onset is the first sample whose magnitude is at least a third of the peak. For example,
  // with a peak of 9000, it is the first sample with magnitude 3000 or more.
  const int u = PeakAbs(rec.data(), kAutoDelayBuffer);
  int first = 0;
  while (first < static_cast<int>(kAutoDelayBuffer) - 1 && 3 * std::abs(rec[first]) < u) ++first;
  // Subtracting the input offset and dividing by 48 samples per ms gives the delay. For example,
  // onset 118 with offset 70 gives 48 samples, or 1.0 ms. Both settings copies receive it.
  const int samples = std::max(0, first - e_.input_offset);
  const float ms = static_cast<float>(samples) / 48.0f;
  e_.running.Delay = ms;
  e_.edited.Delay = ms;
}

void SinSweep::OneStep() {
  const int j = next_;
  TSinStep& st = table_.Steps[j];
  if (e_.callbacks.step_started) e_.callbacks.step_started(st.Freq, j, table_.Count);
  const std::size_t length = static_cast<std::size_t>(st.Length);
  const bool gated = e_.running.Gated != 0;
  const std::size_t shift =
      static_cast<std::size_t>(e_.input_offset + SinDelaySamples(e_.running.Delay));
  // Not gated, the burst grows while the device still rings at its middle.
  int a = settling_.FirstRepeats(st.Length);
  std::size_t n = 0;
  for (;;) {
    n = gated ? kSinGatedPlayLength : SinBurstPlayLength(st.Length, a);
    const std::size_t tone = gated ? length : static_cast<std::size_t>(a + 1) * length;
    play_.assign(std::max(n, tone), 0);
    // The step's segment of the stimulus is copied back to back a+1 times, or once when gated,
    // into a zero-padded play buffer.
    for (std::size_t r = 0; r < tone; r += length)
      std::copy_n(stimulus_.begin() + static_cast<long>(offsets_[j]), length,
                  play_.begin() + static_cast<long>(r));
    record_.assign(2 * play_.size(), 0);
    int lag = 0;
    if (e_.callbacks.playing) e_.callbacks.playing(true);
    const int peak = CaptureAutoRanged(
        [&] { return PlayAndCapture(n, 1, e_.running.Channel, play_.data(), record_.data(), lag); },
        e_.autorange, st.Freq, e_.callbacks.input_range_shown);
    if (e_.callbacks.playing) e_.callbacks.playing(false);
    played_ += n;
    any_overload_ = any_overload_ || peak > kSinOverloadPeak;
    if (gated) break;
    // The response to the tone: the recorded samples (the last `lag` of the cycle come from
    // before it) up to the end of the tone, which silence may follow.
    const std::size_t recorded =
        std::min(tone, n - std::min(n, static_cast<std::size_t>(std::max(lag, 0))));
    // Skipping shift samples aligns the response with the tone; clamping by recorded keeps the
    // span's length from going negative.
    const std::span<const std::int16_t> burst(record_.data() + std::min(shift, recorded),
                                              recorded - std::min(shift, recorded));
    const SinSettleCheck check = CheckSinSettled(burst, st.Length, st.Periods, a);
    const int longer = settling_.Next(check, st.Length, a);
    if (longer == 0) break;
    a = longer;
  }
  // Skipping a/2 whole segments takes the captured segment from the middle of the burst. For
  // example, a = 4 skips two segments.
  const std::size_t waited = length * static_cast<std::size_t>(a / 2);
  st.Range = static_cast<std::int16_t>(std::clamp(Board().InputRange, -4, 4));
  const std::size_t start = (gated ? 0 : waited) + shift;
  for (std::size_t c = 0; c < length; ++c)
    capture_[offsets_[j] + c] = start + c < n ? record_[start + c] : std::int16_t{0};
  if (gated) HardwareSleepMs(50);
  ++next_;
}

void SinSweep::Continuous() {
  const std::size_t n = stimulus_.size();
  if (e_.callbacks.step_started && table_.Count > 0)
    e_.callbacks.step_started(table_.Steps[0].Freq, 0, table_.Count);
  record_.assign(2 * n, 0);
  int lag = 0;
  if (e_.callbacks.playing) e_.callbacks.playing(true);
  const int peak = PlayAndCapture(n, 1, e_.running.Channel, stimulus_.data(), record_.data(), lag);
  if (e_.callbacks.playing) e_.callbacks.playing(false);
  played_ += n;
  // A continuous sweep plays once, so the overload flag is assigned rather than accumulated.
  any_overload_ = peak > kSinOverloadPeak;
  const std::size_t shift =
      static_cast<std::size_t>(e_.input_offset + SinDelaySamples(e_.running.Delay));
  // Shifting the recording left by the input offset plus delay aligns it with the stimulus; the
  // tail it leaves is zero-filled.
  for (std::size_t i = 0; i < n; ++i)
    capture_[i] = i + shift < n ? record_[i + shift] : std::int16_t{0};
  const auto range = static_cast<std::int16_t>(std::clamp(Board().InputRange, -4, 4));
  for (int j = 0; j < table_.Count; ++j) table_.Steps[j].Range = range;
  // Marks every step as done, so StepsDone equals StepCount.
  next_ = table_.Count;
}

TSinResults SinSweep::RawTables() const {
  TSinResults r;
  ComputeSinTables(e_.running, table_, capture_, CurrentSinScale(), r);
  return r;
}

void SinSweep::Commit() {
  done_ = true;
  // A calibration sweep is complete here but publishes nothing; its caller reads RawTables itself.
  if (kind_ == SinSweepKind::Calibration) return;
  TSinResults r = RawTables();
  e_.calibrated = false;
  // calibrated reports only the fundamental file; the harmonic file, when readable, corrects
  // harmonics 2 to 5 independently of it.
  if (e_.use_calibration) {
    if (const auto cal = ReadSinCalibration()) {
      ApplySinCalibration(r.Fundamental, *cal);
      e_.calibrated = true;
    }
    if (const auto hcal = ReadSinHarmonicCalibration())
      for (int h = 2; h <= 5; ++h) ApplySinHarmonicCalibration(r.Harmonics[h - 2], h, *hcal);
  }
  if (e_.running.Unit == kSinOhm) {
    ConvertSinToImpedance(r.Fundamental, e_.running.ImpedanceMode, CurrentImpedanceBoard());
  }
  // Fresh results are neither processed nor relative, in both settings copies.
  e_.running.Processed = e_.running.Relative = 0;
  e_.edited.Processed = e_.edited.Relative = 0;
  e_.results = r;
  e_.steps = table_;
  e_.overload = any_overload_;
  e_.data_present = true;
}

}  // namespace vorn
