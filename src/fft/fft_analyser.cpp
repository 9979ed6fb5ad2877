/*
 * Runs the FFT analyser. Start copies the edited settings (edited_) into the running ones
 * (running_), sizes the shared buffers and opens the capture. After that, each ProcessPass gets
 * one block of N stereo frames, checks its level, windows and transforms it, and folds its power
 * into the averaged spectra. Blocks come from one of three sources: a free-running ring capture, a
 * per-pass block capture that may be synced to the generator's loop, or, without hardware, the
 * generator's samples plus noise. Averaged spectra are copied or held into the shown spectra and
 * mapped onto the display curves, and the time block can fill graph 2. Commands change edited_ and
 * then either copy into running_ or restart the run.
 */
#include "fft/fft_analyser.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "core/complex.h"
#include "core/levels.h"
#include "core/measurement_date.h"
#include "core/real_fft.h"
#include "core/transform_buffers.h"
#include "core/window.h"
#include "files/user_dialogs.h"
#include "graph/model/scaling.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"
#include "hardware/run_mode.h"

namespace vorn {
namespace {

// Largest 16-bit sample magnitude. Both the spectrum normalisation and the volts per sample divide
// by it times the range gain.
constexpr int kFullScale = 32767;
// A block whose peak is above this marks an overload.
constexpr int kOverloadPeak = 32760;
// Frames skipped at the start of every block capture before the analysed block begins.
constexpr int kPreOffset = 70;
// Widest trigger offset accepted from a synced capture. This many extra frames are captured, so
// any accepted offset still leaves N frames.
constexpr int kTriggerWindow = 500;
constexpr double kAutoRangePauseMs = 1000.0;
// Blocks begin this many frames after the computed arrival of the generator's signal: a
// real board's stream positions move in chunks of a few hundred frames, and its converters'
// filters (and a short delay in the device under test) add a few dozen more.
constexpr std::int64_t kArrivalMarginFrames = 512;
// The longest a pass waits for the first recorded half of the ring, or for the generator's
// signal to reach the converter, before it gives up.
constexpr double kFirstBufferTimeoutMs = 5000.0;

// Gain of the current input range: InputRange is clamped to -4..4 and used as an index into
// RangeGain[0..8].
double RangeFactor() {
  return Board().RangeGain[std::clamp(Board().InputRange, -4, 4) + 4];
}

void Sleep(double ms) {
  ActiveBackend().clock->SleepMs(ms);
}

}  // namespace

// Built on first use and shared by every caller.
const TFFTSettings& FftAnalyser::Defaults() {
  static const TFFTSettings d;
  return d;
}

FftAnalyser::FftAnalyser() {
  curve1_.UnitCode = curve2_.UnitCode = running_.Unit;
}

// The process's one analyser, built on the first call.
FftAnalyser& Analyser() {
  static FftAnalyser a;
  return a;
}

// ---- Spectra and blocks --------------------------------------------------------------

std::span<const float> FftAnalyser::Shown(int channel) const {
  // Channel 1 selects B, and any other value selects A. The spans view the shared buffers
  // directly, so they reflect every later write and reallocation.
  const auto& b = SharedTransform();
  return channel == 1 ? std::span<const float>(b.ShownB) : std::span<const float>(b.ShownA);
}
std::span<const float> FftAnalyser::Averaged(int channel) const {
  const auto& b = SharedTransform();
  return channel == 1 ? std::span<const float>(b.AvgB) : std::span<const float>(b.AvgA);
}
std::span<const float> FftAnalyser::TimeBlock(int channel) const {
  const auto& b = SharedTransform();
  return channel == 1 ? std::span<const float>(b.SavedB) : std::span<const float>(b.SavedA);
}
std::span<const float> FftAnalyser::SpectrumRe(int channel) const {
  const auto& b = SharedTransform();
  return channel == 1 ? std::span<const float>(b.ReB) : std::span<const float>(b.ReA);
}
std::span<const float> FftAnalyser::SpectrumIm(int channel) const {
  const auto& b = SharedTransform();
  return channel == 1 ? std::span<const float>(b.ImB) : std::span<const float>(b.ImA);
}
std::span<float> FftAnalyser::MutableShown(int channel) {
  auto& b = SharedTransform();
  return channel == 1 ? std::span<float>(b.ShownB) : std::span<float>(b.ShownA);
}
std::span<float> FftAnalyser::MutableTimeBlock(int channel) {
  auto& b = SharedTransform();
  return channel == 1 ? std::span<float>(b.SavedB) : std::span<float>(b.SavedA);
}
std::span<const float> FftAnalyser::MeterSpectrum() const {
  return Shown(MeterChannel());
}

// A sample of 32767 times this gives sqrt(2) / RangeFactor volts, so a sine peaking at full scale
// has an RMS of 1 / RangeFactor volts.
double FftAnalyser::SampleVolts() {
  return std::sqrt(2.0) / (kFullScale * RangeFactor());
}

bool FftAnalyser::SecondGraphShown() const {
  return running_.Channel == kFftChAB || running_.TimeData;
}

// Below the target, this is the running count. After the target, exponential mode or a run without
// continue shows the target, and continued linear runs show the growing count. Example: target 8,
// count 12, linear with continue_on gives 12.
int FftAnalyser::ShownAverages() const {
  const int c = running_.AverageCount, t = running_.TargetAverages;
  if (c < t) return c;
  return (running_.AvgMode == kFftAvgExp || !continue_on) ? t : c;
}

void FftAnalyser::Adopt() {
  const int n = static_cast<int>(running_.Size);
  // Reallocates when the size changed, or when the shared buffers were resized elsewhere so that
  // ShownA no longer has N entries. PrepareTransform zeroes the window table, so table_window_ =
  // -1 forces it to be rebuilt below.
  if (allocated_n_ != n || static_cast<int>(SharedTransform().ShownA.size()) != n) {
    PrepareTransform(n);
    allocated_n_ = n;
    table_window_ = -1;
  }
  if (table_window_ != running_.Window) {
    MakeWindow(running_.Window, n);
    table_window_ = running_.Window;
  }
}

// Used after loaded data have been placed in ShownA/B and SavedA/B. The averages restart from the
// shown spectra, and the saved time blocks are transformed again so that SpectrumRe/Im match them.
void FftAnalyser::FinishLoad() {
  auto& b = SharedTransform();
  b.AvgA = b.ShownA;
  b.AvgB = b.ShownB;
  b.ReA = b.SavedA;
  b.ReB = b.SavedB;
  Transform(0);
  Transform(1);
  data_present_ = true;
  // The data shown are no run's: none of their blocks were dropped.
  dropped_blocks_ = 0;
  hold_max = HoldKindFromRecord(running_, hold_max);
  sens_a_ = running_.MicSensA;
  sens_b_ = running_.MicSensB;
}

// ---- Start and stop --------------------------------------------------------------------

void FftAnalyser::SetBusy(bool on) {
  // The hook is called only on a real change.
  if (busy_ == on) return;
  busy_ = on;
  if (hooks.busy_changed) hooks.busy_changed(on);
}

float FftAnalyser::Sensitivity(int channel) const {
  return channel == 1 ? sens_b_ : sens_a_;
}

void FftAnalyser::Start() {
  // Start while already running does nothing.
  if (running_flag_) return;
  if (hooks.measurement_state) hooks.measurement_state(true);
  SanitiseFftSettings(edited_);
  sens_a_ = MicSensitivity(MicInput::A);
  sens_b_ = MicSensitivity(MicInput::B);
  trigger_base_ = 0.0f;
  // A new size, or shared buffers last allocated for another size, rules out continuing the
  // previous averages.
  const bool resized =
      edited_.Size != running_.Size || allocated_n_ != static_cast<int>(edited_.Size);
  // Turning time data on gives graph 2 a 0..20 ms range, matching MapTime's span in milliseconds.
  // Turning it off makes graph 2 follow graph 1's frequency range.
  if (edited_.TimeData && !running_.TimeData) {
    edited_.Graph2XStart = 0.0f;
    edited_.Graph2XStop = 20.0f;
  } else if (!edited_.TimeData && running_.TimeData) {
    edited_.Graph2XStart = edited_.Graph1XStart;
    edited_.Graph2XStop = edited_.Graph1XStop;
  }

  // Continuing adds to the previous averages: the count resumes at the next block and the spectra
  // and curves are kept. Otherwise holds reset and the count restarts at 1.
  const bool was_continue = continue_on && !resized && data_present_;
  if (was_continue) {
    edited_.AverageCount = running_.AverageCount + 1;
  } else {
    reset_hold_ = true;
    edited_.AverageCount = 1;
  }
  edited_.MicSensA = sens_a_;
  edited_.MicSensB = sens_b_;
  // The dBRel reference in force (the multi-meter sets it) goes with the measurement.
  edited_.RelRef = RelativeReferenceDb();
  edited_.Overload = 0;
  if (overload_state_) {
    overload_state_ = false;
    if (hooks.overload_changed) hooks.overload_changed(false);
  }
  running_ = edited_;
  // The shared window table may have been rebuilt by the multi-meter meanwhile.
  table_window_ = -1;
  // Must follow the copy into running_, because Adopt sizes and windows by running_.
  Adopt();
  if (!was_continue) {
    auto& b = SharedTransform();
    for (auto* v : {&b.AvgA, &b.AvgB, &b.ShownA, &b.ShownB}) std::fill(v->begin(), v->end(), 0.0f);
    curve1_.Points.fill(0.0f);
    curve2_.Points.fill(0.0f);
  }
  frozen_octave_ = false;
  stop_request_ = false;
  block_valid_ = false;
  failure_.clear();
  // Range changes later require the box state seen here (RequireBoxAnswering).
  box_at_start_ = BoxPresent();
  try {
    // If the capture cannot be prepared, the run never starts: running_flag_ stays false and busy
    // is not set, although running_ already holds the new settings.
    PrepareCapture();
  } catch (const AudioError& e) {
    failure_ = e.what();
    if (hooks.measurement_state) hooks.measurement_state(false);
    ShowMessage(e.what(), "ERROR");
    return;
  }
  SetBusy(true);
  running_flag_ = true;
  data_present_ = true;
  file_name.clear();
  Notify(hooks.info_changed);
  Notify(hooks.slave_start);
}

void FftAnalyser::PrepareCapture() {
  capture_started_ = false;
  dropped_blocks_ = 0;
  if (NoHardware()) return;
  // A rate change reopens both streams at the new rate. A playing generator is stopped around this
  // and restarted afterwards.
  if (CurrentRate() != running_.Rate) {
    const bool playing = GeneratorPlaying();
    if (playing) StopGenerator();
    SetCodecRate(running_.Rate);
    CloseInput();
    CloseOutput();
    OpenOutput(running_.Rate);
    OpenInputStereo(running_.Rate);
    if (playing) RestartGenerator();
  }
  // Only free-running without internal trigger records continuously. Every other mode captures one
  // block per pass in AcquireBlock.
  if (running_.FreeRun && !running_.IntTrigger) {
    auto& cap = SharedTransform().Capture;
    // The capture is interleaved stereo, so frames are half the samples. Example: N = 16384 gives
    // 65536 samples and a ring of 32768 frames, which is 2 N.
    const auto frames = static_cast<std::uint32_t>(cap.size() / 2);
    // Each half holds `frames` / 2 stereo frames: that many bytes per channel.
    StartContinuous(static_cast<int>(frames), running_.Rate, true, cap.data());
    ring_.Reset(frames);
    after_gap_ = 0;
    gaps_in_a_row_ = 0;
    // The first pass waits for data and takes the recorded position as its reference.
    need_sync_ = true;
    capture_started_ = true;
  }
}

void FftAnalyser::Stop() {
  if (!running_flag_) return;
  if (capture_started_) StopContinuous();
  capture_started_ = false;
  running_flag_ = false;
  stop_request_ = false;
  SetBusy(false);
  // Keeps the generator's settings as they were when the run stopped.
  if (GeneratorPlaying()) generator_at_stop_ = GeneratorSettings();
  running_.Date = MeasurementDateNow();
  // edited_ takes the count reached, so a continued Start resumes from it.
  edited_.AverageCount = running_.AverageCount;
  Notify(hooks.slave_stop);
  if (hooks.measurement_state) hooks.measurement_state(false);
}

// ---- One pass ---------------------------------------------------------------------------

bool FftAnalyser::ProcessPass() {
  // Returns false when the run is off or no block was acquired, and true once a block was taken,
  // whether or not it was analysed.
  if (!running_flag_) return false;
  int peak = 0;
  bool worked = false;
  try {
    if (!Acquire(peak)) return worked;
    worked = true;
    if (InputChecks(peak)) Analyse();
  } catch (const AudioError& e) {
    Stop();
    failure_ = e.what();
    ShowMessage(e.what(), "ERROR");
    return worked;
  }
  // A stop requested by Analyse, when a linear target is reached, takes effect after the whole
  // pass.
  if (stop_request_) Stop();
  return true;
}

bool FftAnalyser::Acquire(int& peak) {
  if (NoHardware()) {
    AcquireSimulated(peak);
    return true;
  }
  if (running_.FreeRun && !running_.IntTrigger) return AcquireFreeRunning(peak);
  return AcquireBlock(peak);
}

void FftAnalyser::WaitFirstBuffer() {
  Clock& clock = *ActiveBackend().clock;
  const double t0 = clock.NowMs();
  // Polls every millisecond until the continuous capture reports a filled half. It throws if the
  // device is gone or after 5 s without data.
  while (ContinuousHalfFilled() < 0) {
    if (ActiveBackend().streams->Gone()) throw AudioError(kDeviceGoneText);
    if (clock.NowMs() - t0 > kFirstBufferTimeoutMs)
      throw AudioError("The input delivers no data: check the audio device and start again.");
    (void)ContinuousPosition();
    clock.SleepMs(1.0);
  }
}

bool FftAnalyser::SignalArrived(std::int64_t block_start) const {
  const std::optional<std::int64_t> arrival = LoopArrivalInContinuous();
  // With no known loop arrival, every block counts as arrived. Otherwise the block must start at
  // least 512 frames after it. Example: arrival 1000 accepts blocks starting at 1512 or later.
  return !arrival || block_start >= *arrival + kArrivalMarginFrames;
}

bool FftAnalyser::AcquireFreeRunning(int& peak) {
  const auto n = running_.Size;
  if (ActiveBackend().streams->Gone()) throw AudioError(kDeviceGoneText);
  std::uint32_t start;
  std::int64_t position;
  // First pass after a start or a range change: waits for data, takes the current position as
  // reference, and analyses the N frames ending there.
  if (need_sync_) {
    WaitFirstBuffer();
    position = ContinuousPosition();
    const auto p = static_cast<std::uint32_t>(position);
    ring_.Sync(p);
    need_sync_ = false;
    // Unsigned arithmetic: p - n below zero wraps, and because the ring size is a power of two the
    // modulo still gives the right index. Example: ring 32768, p = 100, n = 16384 gives start
    // 16484.
    start = (p - n) % ring_.Frames();
  } else {
    position = ContinuousPosition();
    const auto s = ring_.Advance(static_cast<std::uint32_t>(position), n);
    if (!s) {
      // More than N new frames means a block was lost to slow analysis and is counted. Zero new
      // frames only means the pass came too early.
      if (ring_.LastCount() > n) ++dropped_blocks_;
      return false;
    }
    start = *s;
  }
  // In stream frames since the capture started, unlike the ring index `start`.
  const std::int64_t block_start = position - static_cast<std::int64_t>(n);
  if (!SignalArrived(block_start)) return false;
  // Frames were lost up to `after_gap_`: a block reaching back before it would join two
  // pieces of signal, so the analyser waits for the first whole block after it.
  if (block_start < after_gap_) return false;
  // An overrun makes every frame up to the current position unusable, so blocks must start at or
  // after it.
  if (ContinuousGap()) {
    ++dropped_blocks_;
    after_gap_ = position;
    // No whole block between overruns, again and again: nothing can be analysed.
    if (++gaps_in_a_row_ >= kGapAttempts) throw StreamGapError();
    return false;
  }
  gaps_in_a_row_ = 0;
  // Analysed frames are read straight from the live ring.
  CopyFrames(SharedTransform().Capture.data(), ring_.Frames(), start, peak);
  return true;
}

void FftAnalyser::WaitForGeneratorSignal(std::uint32_t pre) {
  // The capture starts after this wait, so its frame `pre` holds what the loop played at
  // least this far in. A block capture waits for its frames anyway; this adds at most the
  // output's latency.
  Clock& clock = *ActiveBackend().clock;
  const double t0 = clock.NowMs();
  for (;;) {
    const std::optional<std::int64_t> played = LoopPosition();
    // Returns when no loop is playing, or when the frames played plus the pre-offset reach the
    // margin. Example: with pre = 70, it waits until 442 frames have been played.
    if (!played || *played + static_cast<std::int64_t>(pre) >= kArrivalMarginFrames) return;
    if (clock.NowMs() - t0 > kFirstBufferTimeoutMs)
      throw AudioError("The output plays nothing: check the audio device and start again.");
    clock.SleepMs(1.0);
  }
}

bool FftAnalyser::AcquireBlock(int& peak) {
  const auto n = running_.Size;
  // Synced only with internal trigger and a playing generator. The trigger delay is then added to
  // the pre-offset, with negative delays counting as 0.
  const bool synced = running_.IntTrigger && GeneratorPlaying();
  const std::uint32_t pre =
      kPreOffset + (synced ? static_cast<std::uint32_t>(std::max(0, running_.TriggerDelay)) : 0u);
  // Example: N = 4096, delay 100, synced gives pre = 170 and frames = 4096 + 170 + 500 = 4766.
  const std::uint32_t frames = n + pre + (synced ? kTriggerWindow : 0);
  // Two samples per frame. The buffer only grows.
  if (block_buf_.size() < 2u * frames) block_buf_.assign(2u * frames, 0);
  std::uint32_t start = pre;
  if (synced) {
    const int t = CaptureSynced(Signals().play_length, frames, true, block_buf_.data());
    // A trigger outside 0..500 makes the block invalid. The offset is centred, the pass returns
    // false, and ProcessPass reports no work.
    if (t < 0 || t > kTriggerWindow) {
      trigger_offset_ = kTriggerWindow / 2;
      block_valid_ = false;
      return false;  // invalid block: nothing is updated, the next pass tries again
    }
    trigger_offset_ = t;
    start += static_cast<std::uint32_t>(t);
  } else {
    WaitForGeneratorSignal(pre);
    CaptureBlock(frames, true, block_buf_.data());
  }
  CopyFrames(block_buf_.data(), frames, start, peak);
  return true;
}

void FftAnalyser::CopyFrames(const std::int16_t* frames, std::uint32_t ring_frames,
                             std::uint32_t start, int& peak) {
  // Deinterleaves N frames from ring index `start` into ReA/ReB, wrapping at ring_frames, and
  // returns the largest absolute sample of either channel in peak. A block buffer passes its full
  // length, which start + N never exceeds.
  auto& b = SharedTransform();
  const std::uint32_t n = running_.Size;
  int p = 0;
  std::uint32_t idx = start;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int16_t a = frames[2 * idx], bb = frames[2 * idx + 1];
    b.ReA[i] = a;
    b.ReB[i] = bb;
    p = std::max({p, std::abs(static_cast<int>(a)), std::abs(static_cast<int>(bb))});
    if (++idx == ring_frames) idx = 0;
  }
  peak = p;
}

void FftAnalyser::AcquireSimulated(int& peak) {
  // Both channels get the generator's play buffer plus uniform noise in 0..1, continuing where the
  // previous pass stopped through sim_index_. Only generator samples count toward peak, so with no
  // generator playing the channels hold noise and peak is 0.
  auto& b = SharedTransform();
  const std::uint32_t n = running_.Size;
  std::uniform_real_distribution<float> noise(0.0f, 1.0f);
  const auto& play = Signals().play;
  const std::size_t len = std::min(Signals().play_length, play.size());
  const bool playing = GeneratorPlaying() && len > 0;
  int p = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    float g = 0.0f;
    if (playing) {
      const std::int16_t s = play[(sim_index_ + i) % len];
      g = s;
      p = std::max(p, std::abs(static_cast<int>(s)));
    }
    b.ReA[i] = g + noise(rng_);
    b.ReB[i] = g + noise(rng_);
  }
  if (playing) sim_index_ = (sim_index_ + n) % len;
  peak = p;
}

// ---- Input checks ----------------------------------------------------------------------

bool FftAnalyser::InputChecks(int peak) {
  // The simulation of the no-hardware mode has no input range to change.
  if (auto_range && !NoHardware()) {
    const int r = Board().InputRange;
    int nr = r;
    // Auto range: a peak of 32001 or more raises the range by one, up to 4. A peak of 7999 or less
    // lowers it by trunc(2·log10(32767/peak + 1)) steps, no lower than -4, and a silent block goes
    // straight to -4. Example: r = 0, peak 1000: log10(33.767) ≈ 1.53, doubled 3.06, so the range
    // drops by 3 to -3.
    if (peak >= 32001 && r <= 3) {
      nr = r + 1;
    } else if (peak <= 7999 && r >= -3) {
      nr = peak == 0
               ? -4
               : std::max(-4,
                          r - static_cast<int>(std::trunc(2.0 * std::log10(32767.0 / peak + 1.0))));
    }
    // After a range change the block is not analysed. The hardware is set, the box must still
    // answer, and a 1 s pause follows. A continuous capture resyncs, because its earlier frames
    // were recorded at the old range.
    if (nr != r) {
      Board().InputRange = nr;
      SetInputRange(nr);
      RequireBoxAnswering(box_at_start_);
      Notify(hooks.levels_changed);
      Sleep(kAutoRangePauseMs);
      block_valid_ = false;
      if (capture_started_) need_sync_ = true;
      return false;
    }
  }
  // Reports overload once, on the first block that exceeds the limit.
  if (peak > kOverloadPeak && !overload_state_) {
    overload_state_ = true;
    running_.Overload = 1;
    if (hooks.overload_changed) hooks.overload_changed(true);
    Notify(hooks.info_changed);
  } else if (peak <= kOverloadPeak && overload_state_) {
    overload_state_ = false;
    if (hooks.overload_changed) hooks.overload_changed(false);
    if (running_.TargetAverages == 1) {
      running_.Overload = 0;
      Notify(hooks.info_changed);
    }
  }
  block_valid_ = true;
  return true;
}

// ---- Spectrum and averaging -----------------------------------------------------------

void FftAnalyser::Transform(int channel) {
  // Windows the time block in place (a rectangular window skips this) and transforms it.
  // Afterwards Re/Im hold the spectrum, and the time data remain only in SavedA/B.
  auto& b = SharedTransform();
  const int n = static_cast<int>(running_.Size);
  float* re = channel == 1 ? b.ReB.data() : b.ReA.data();
  float* im = channel == 1 ? b.ImB.data() : b.ImA.data();
  if (running_.Window != kFftRectangular) {
    const float* w = b.WindowTable.data();
    for (int i = 0; i < n; ++i) re[i] *= w[i];
  }
  RealFFT(n, re, im, b.HalfSin.data(), b.HalfCos.data(), b.FullSin.data(), b.FullCos.data());
}

void FftAnalyser::Analyse() {
  auto& b = SharedTransform();
  const int n = static_cast<int>(running_.Size);
  const std::uint8_t ch = running_.Channel;
  // A minus B is formed before saving, so the saved A block shows the difference.
  if (ch == kFftChAminusB)
    for (int i = 0; i < n; ++i) b.ReA[i] -= b.ReB[i];
  std::copy_n(b.ReA.begin(), n, b.SavedA.begin());
  std::copy_n(b.ReB.begin(), n, b.SavedB.begin());

  // Averaging weight: the count until the target is reached, then the target for exponential
  // averaging or a run without continue, and the growing count for continued linear runs. With
  // keep = 1 - 1/w and gain holding 1/w, counts 1..4 give the plain mean of the blocks so far.
  const int c = running_.AverageCount, t = running_.TargetAverages;
  const bool lin = running_.AvgMode == kFftAvgLin;
  const double weight = c < t ? c : ((!lin || !continue_on) ? t : c);
  // Each bin's magnitude is normalised by full scale × range gain × N, then squared.
  const double full = static_cast<double>(kFullScale) * RangeFactor() * n;
  const float keep = static_cast<float>(1.0 - 1.0 / weight);
  const float gain = static_cast<float>(1.0 / (weight * full * full));
  // Holds apply here only on log and linear axes. Octave axes hold after mapping, in MapSpectrum.
  const bool narrow = running_.Axis == kFftAxisLog || running_.Axis == kFftAxisLinear;
  const bool hold_on = running_.MaxHold || running_.MinHold;
  for (int channel : {0, 1}) {
    // Channel 0 is analysed unless only B is selected, and channel 1 only for B or AB.
    const bool analysed = channel == 0 ? ch != kFftChB : (ch == kFftChB || ch == kFftChAB);
    if (!analysed) continue;
    Transform(channel);
    const float* re = channel == 1 ? b.ReB.data() : b.ReA.data();
    const float* im = channel == 1 ? b.ImB.data() : b.ImA.data();
    float* s = channel == 1 ? b.AvgB.data() : b.AvgA.data();
    for (int k = 0; k < n; ++k) s[k] = keep * s[k] + (re[k] * re[k] + im[k] * im[k]) * gain;
    auto shown = MutableShown(channel);
    auto avg = Averaged(channel);
    if (narrow && hold_on)
      ApplyHold(shown, avg, running_.MaxHold != 0, running_.MinHold != 0 && !running_.MaxHold,
                reset_hold_);
    else
      std::copy(avg.begin(), avg.end(), shown.begin());
  }
  // Linear averaging requests a stop whenever the count is a multiple of the target. Exponential
  // averaging keeps counting. Example: target 8, linear: the stop comes at count 8, and a
  // continued run stops again at 16.
  if (c % t != 0 || !lin)
    running_.AverageCount = c + 1;
  else
    stop_request_ = true;

  MapCurves(true);
  if (running_.TimeData) MapTime();
  if (auto_scale) AutoScale();
  // The reset applies only to the first analysed block after Start.
  reset_hold_ = false;
  // The busy indicator goes off once a block has been analysed.
  SetBusy(false);
}

// ---- Display -----------------------------------------------------------------------------

void FftAnalyser::MapSpectrum(int channel, TCurveRecord& curve, float& max, bool hold) {
  const TFFTSettings& s = running_;
  const auto d = Shown(channel);
  const float offset = UnitOffset(s.Unit, Sensitivity(channel), s.RelRef);
  curve.Axis = 0;
  curve.UnitCode = s.Unit;
  const bool octave = s.Axis == kFftAxisThird || s.Axis == kFftAxisSixth;
  // A frozen octave curve keeps its points untouched.
  if (octave && frozen_octave_) return;
  if (s.Axis == kFftAxisLinear) {
    // A zoom reaching past half the rate shows the spectrum up to there: the bins beyond
    // are its mirror image, and a stored range of any size must not overflow the mapping.
    const float x1 = edited_.Graph1XStart;
    // Example: rate 48000 and a stored stop of 30000 Hz give x2 = 24000.
    const float x2 = std::min(edited_.Graph1XStop, static_cast<float>(s.Rate) / 2.0f);
    // Zoomed only when the edited range differs from the run's start and stop and is a valid
    // non-negative range.
    const bool zoomed = (x1 != s.StartFreq || x2 != s.StopFreq) && x2 > x1 && x1 >= 0.0f;
    mapper_.MapLinear(d, s.Rate, s.StopFreq, zoomed, x1, x2, offset, curve.Points);
    curve.XKind = kXLin;
    curve.FirstX = zoomed ? x1 : 0.0f;
    curve.LastX = zoomed ? x2 : s.StopFreq;
  } else if (octave) {
    mapper_.MapOctave(d, s.Rate, s.StartFreq, s.StopFreq, s.Axis == kFftAxisSixth, offset, work_);
    // Redraws pass hold = false, so they ask for neither max nor min hold.
    ApplyHold(curve.Points, work_, hold && s.MaxHold, hold && s.MinHold && !s.MaxHold, reset_hold_);
    curve.XKind = kXLog;
    curve.FirstX = s.StartFreq;
    curve.LastX = s.StopFreq;
  } else {
    mapper_.MapLog(d, s.Rate, s.StartFreq, s.StopFreq, offset, curve.Points);
    curve.XKind = kXLog;
    curve.FirstX = s.StartFreq;
    curve.LastX = s.StopFreq;
  }
  curve.Shown = 1;
  // The curve's maximum feeds AutoScale.
  max = *std::max_element(curve.Points.begin(), curve.Points.end());
}

void FftAnalyser::MapCurves(bool hold) {
  const std::uint8_t ch = running_.Channel;
  // Curve 1 shows B for B-only and A otherwise. Curve 2 shows B only for AB without time data,
  // because time data use curve 2 in MapTime.
  MapSpectrum(ch == kFftChB ? 1 : 0, curve1_, max1_, hold);
  if (ch == kFftChAB && !running_.TimeData) MapSpectrum(1, curve2_, max2_, hold);
}

void FftAnalyser::RebuildSpectrumCurves() {
  // Buffers sized for another N cannot be mapped.
  if (allocated_n_ != static_cast<int>(running_.Size)) return;
  MapCurves(false);
}

void FftAnalyser::RebuildDisplays() {
  if (allocated_n_ != static_cast<int>(running_.Size)) return;
  MapCurves(false);
  if (running_.TimeData) MapTime();
}

void FftAnalyser::MapTime() {
  const int n = static_cast<int>(running_.Size);
  const double fs = running_.Rate;
  const int channel = MeterChannel();
  const auto x = TimeBlock(channel);
  double scale = SampleVolts();
  if (running_.Unit == kFftDbspl && Sensitivity(channel) > 0.0f)
    scale *= 1000.0 / Sensitivity(channel);
  // The block's mean is removed, so the trace is centred on zero.
  double mean = 0.0;
  for (float v : x) mean += v;
  mean /= n;

  // Without the generator-synced trigger, a software trigger runs: skip a positive half-wave
  // already in progress, then advance until the signal rises above a fifth of graph 2's top,
  // searching at most N/8 frames.
  int a = 0;
  if (!(running_.IntTrigger && GeneratorPlaying())) {
    const double level = edited_.Graph2Top / 5.0;
    const int limit = n / 8;
    if (x[0] - mean > 0.0)
      while (a < limit && x[a] - mean >= 0.0) ++a;
    while (a < limit && (x[a] - mean) * scale <= level) ++a;
  }
  // Milliseconds from the trigger point to the block's end, capped by graph 2's stop.
  double span = (n - a) * 1000.0 / fs;
  if (edited_.Graph2XStop > 0.0f) span = std::min(span, static_cast<double>(edited_.Graph2XStop));
  // Samples covering the span. Example: 48000 Hz and 20 ms give 960.
  const long t = std::lround(fs * span / 1000.0);
  // Too few samples to draw: a warning is shown and graph 2's stop is reset to at most 20 ms.
  if (t <= 1) {
    ShowMessage("Insufficient samples to zoom in!", "WARNING");
    edited_.Graph2XStop = static_cast<float>(std::min(20.0, (n - a) * 1000.0 / fs));
    return;
  }
  // Indexes past the block repeat its last sample.
  auto value = [&](long i) {
    return static_cast<float>((x[static_cast<std::size_t>(std::min<long>(i, n - 1))] - mean) *
                              scale);
  };
  auto& pts = curve2_.Points;
  if (t == kDisplayPoints) {
    for (int j = 0; j < kDisplayPoints; ++j) pts[j] = value(a + j);
  } else if (t > kDisplayPoints) {
    const double r = static_cast<double>(t) / kDisplayPoints;
    for (int j = 0; j < kDisplayPoints; ++j) {
      const long lo = a + std::lround(j * r), hi = a + std::lround(j * r + r - 1.0);
      float best = value(lo);
      for (long i = lo + 1; i <= hi; ++i)
        if (std::abs(value(i)) > std::abs(best)) best = value(i);
      pts[j] = best;
    }
  } else {
    // Fewer samples than points: a spline through up to t + 2 samples, limited to the block, is
    // resampled at kDisplayPoints evenly spaced times in milliseconds.
    const int count = static_cast<int>(std::min<long>(t + 2, n - a));
    spline_x_.resize(static_cast<std::size_t>(count));
    spline_y_.resize(static_cast<std::size_t>(count));
    spline_t_.resize(kDisplayPoints);
    for (int k = 0; k < count; ++k) {
      spline_x_[k] = static_cast<float>(k * 1000.0 / fs);
      spline_y_[k] = value(a + k);
    }
    for (int j = 0; j < kDisplayPoints; ++j)
      spline_t_[j] = static_cast<float>(j * span / kDisplayPoints);
    Resample(count, spline_x_.data(), spline_y_.data(), kResampleSpline, kDisplayPoints,
             spline_t_.data(), pts.data());
  }
  curve2_.Axis = 0;
  curve2_.UnitCode = running_.Unit;
  curve2_.XKind = kXLin;
  curve2_.FirstX = 0.0f;
  curve2_.LastX = static_cast<float>(span);
  curve2_.Shown = 1;
  float peak = 0.0f;
  for (float v : pts) peak = std::max(peak, std::abs(v));
  const float nice = RoundUpStep(peak);
  // Graph 2's range follows the peak rounded up, but only when that value changes. This also moves
  // the next software trigger level, which is a fifth of Graph2Top.
  if (nice > 0.0f && nice != trigger_base_) {
    edited_.Graph2Top = nice;
    edited_.Graph2Bottom = -nice;
    trigger_base_ = nice;
  }
}

void FftAnalyser::AutoScale() {
  auto rescale = [](float max, float& top, float& bottom) {
    const float span = top - bottom;
    // A range that is empty or inverted is left as it is.
    if (!(span > 0.0f)) return;
    const float step = span / 5.0f;
    // Top becomes the first multiple of span/5 above -300 that reaches max, and the span is kept.
    // Example: top 0, bottom -100, max -37: step 20, n = ceil(13.15) = 14, so top = -20 and bottom
    // = -120.
    const long n = std::max(0L, static_cast<long>(std::ceil((max + 300.0f) / step - 1e-6)));
    float t = -300.0f + n * step;
    while (t < max) t += step;
    top = t;
    bottom = t - span;
  };
  rescale(max1_, edited_.Graph1Top, edited_.Graph1Bottom);
  if (running_.Channel == kFftChAB && !running_.TimeData)
    rescale(max2_, edited_.Graph2Top, edited_.Graph2Bottom);
}

// ---- Commands --------------------------------------------------------------------------

void FftAnalyser::SetWindow(std::uint8_t window) {
  // Unknown codes become rectangular. While running, the new window applies from the next block
  // without a restart, since Adopt rebuilds the table.
  edited_.Window = window <= kFftFlatTop ? window : std::uint8_t{kFftRectangular};
  if (running_flag_) {
    running_.Window = edited_.Window;
    Adopt();
  }
  Notify(hooks.info_changed);
}

void FftAnalyser::SetChannel(std::uint8_t channel) {
  // AB and time data both need graph 2, so choosing AB turns time data off.
  edited_.Channel = ChannelCodeOfItem(ChannelItemOfCode(channel));
  if (edited_.Channel == kFftChAB) edited_.TimeData = 0;
  if (running_flag_) {
    // The restart applies the change. Averages survive only under continue with an unchanged size.
    Stop();
    Start();
  }
}

void FftAnalyser::SetUnit(std::uint8_t unit) {
  edited_.Unit = UnitCodeOfItem(UnitItemOfCode(unit));
  // A new unit resets both vertical ranges, except graph 2's when it shows time data.
  const VerticalRange r = UnitVerticalRange(edited_.Unit);
  edited_.Graph1Top = r.top;
  edited_.Graph1Bottom = r.bottom;
  if (!edited_.TimeData) {
    edited_.Graph2Top = r.top;
    edited_.Graph2Bottom = r.bottom;
  }
  // Mapping reads the unit from running_, so it changes at once, even mid-run.
  running_.Unit = edited_.Unit;
  if (!running_flag_) RebuildDisplays();
  Notify(hooks.info_changed);
}

bool FftAnalyser::SetTargetAveragesText(const std::string& text) {
  std::int32_t target = edited_.TargetAverages;
  if (!ParseTargetAverages(text, target)) {
    ShowMessage("Invalid Number Of Averages", "WARNING");
    return false;
  }
  // Text made only of spaces is accepted without changing anything.
  if (text.find_first_not_of(' ') == std::string::npos) return true;
  edited_.TargetAverages = target;
  edited_.AverageCount = 1;
  if (running_flag_) {
    running_.TargetAverages = target;
    running_.AverageCount = 1;
    // With one average the next clean block clears a standing overload mark.
    if (target == 1 && running_.Overload) overload_state_ = true;
  }
  return true;
}

void FftAnalyser::SetHold(bool on) {
  // hold_max decides whether switching on gives a max hold or a min hold, never both.
  edited_.MaxHold = hold_max && on;
  edited_.MinHold = !hold_max && on;
  running_.MaxHold = edited_.MaxHold;
  running_.MinHold = edited_.MinHold;
  if (!running_flag_) RebuildDisplays();
}

void FftAnalyser::SetTimeData(bool on) {
  edited_.TimeData = on;
  if (on && edited_.Channel == kFftChAB) edited_.Channel = kFftChA;
  if (running_flag_) {
    Stop();
    Start();
  }
}

void FftAnalyser::SetInternalTrigger(bool on) {
  // At 48000 Hz, internal trigger and free-running capture exclude each other.
  if (edited_.Rate == 48000) edited_.FreeRun = !on;
  edited_.IntTrigger = on;
  if (running_flag_) {
    Stop();
    Start();
  }
}

void FftAnalyser::HorizontalRangeChanged(int graph, float x1, float x2) {
  // An empty or inverted range is ignored. Graph 1's range also moves graph 2 unless graph 2 shows
  // time data.
  if (!(x2 > x1)) return;
  if (graph == 1) {
    edited_.Graph1XStart = x1;
    edited_.Graph1XStop = x2;
    if (!edited_.TimeData) {
      edited_.Graph2XStart = x1;
      edited_.Graph2XStop = x2;
    }
  } else {
    edited_.Graph2XStart = x1;
    edited_.Graph2XStop = x2;
  }
  if (!running_flag_) RebuildDisplays();
}

void FftAnalyser::VerticalRangeChanged(int graph, float top, float bottom) {
  if (graph == 1) {
    edited_.Graph1Top = top;
    edited_.Graph1Bottom = bottom;
    if (!edited_.TimeData) {
      edited_.Graph2Top = top;
      edited_.Graph2Bottom = bottom;
    }
  } else {
    edited_.Graph2Top = top;
    edited_.Graph2Bottom = bottom;
  }
}

void FftAnalyser::SetRelativeReference(float dbv) {
  edited_.RelRef = dbv;
  // A running measurement takes the new reference at once.
  if (running_flag_) running_.RelRef = dbv;
  Notify(hooks.info_changed);
}

}  // namespace vorn
