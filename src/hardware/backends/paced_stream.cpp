/*
 * Adapts the shared `PacedStream` lab device into the program's stream and clock interfaces, and
 * implements its simulated time. `SleepMs` and repeated position reads call `Advance`, which paces
 * against the wall clock and then calls the virtual `Move`. `MoveStreams` cuts the move into
 * blocks and hands each to `Generate`. `Generate` feeds the playback through the device under
 * test, delays the direct signal by the DUT's latency, and writes the input frames into the
 * capture ring. Positions are derived from `now_` and the frame at which each transfer started.
 */
#include "hardware/backends/paced_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace vorn {

namespace {

// Position reads without any wait in between before the clock is moved by the reads
// themselves (a busy-waiting caller still sees time pass).
constexpr int kSpinReads = 4096;

// Rounds to the nearest count and saturates, e.g. 40000.4 becomes 32767 and -40000 becomes -32768.
std::int16_t Adc(double v) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

// Forwards every call to one `PacedStream`; `SelectDevices` is ignored since the lab lists a
// single device.
class LabStreams : public AudioStreams {
 public:
  explicit LabStreams(std::shared_ptr<PacedStream> lab) : lab_(std::move(lab)) {}
  std::vector<std::string> CaptureDeviceNames() override { return lab_->DeviceNames(); }
  std::vector<std::string> PlaybackDeviceNames() override { return lab_->DeviceNames(); }
  void SelectDevices(int, int) override {}
  bool OpenOutput(int rate) override { return lab_->OpenOutput(rate); }
  void CloseOutput() override { lab_->CloseOutput(); }
  bool OpenInput(int rate, int channels) override { return lab_->OpenInput(rate, channels); }
  void CloseInput() override { lab_->CloseInput(); }
  int InputChannels() const override { return lab_->Channels(); }
  int StreamRate() const override { return lab_->StreamRate(); }
  void StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) override {
    lab_->StartPlayback(s, n, loops);
  }
  void StopPlayback() override { lab_->StopPlayback(); }
  void StartCapture(std::int16_t* b, std::size_t ring, std::uint64_t total) override {
    lab_->StartCapture(b, ring, total);
  }
  void StopCapture() override { lab_->StopCapture(); }
  std::int64_t PlaybackPosition() override { return lab_->PlayPosition(); }
  std::int64_t CapturePosition() override { return lab_->CapturePosition(); }
  std::uint64_t Gaps() const override { return lab_->Gaps(); }
  bool Gone() const override { return lab_->Gone(); }

 private:
  std::shared_ptr<PacedStream> lab_;
};

// Shares the same `PacedStream` as the streams, so a sleep here moves the positions the streams
// report.
class LabClock : public Clock {
 public:
  explicit LabClock(std::shared_ptr<PacedStream> lab) : lab_(std::move(lab)) {}
  void SleepMs(double ms) override { lab_->SleepMs(ms); }
  double NowMs() override { return lab_->NowMs(); }

 private:
  std::shared_ptr<PacedStream> lab_;
};

}  // namespace

PacedStream::PacedStream(const Options& o)
    : device_name_(o.device_name),
      dut_text_(o.dut),
      noise_(o.noise),
      latency_(o.latency),
      hidden_latency_(o.hidden_latency),
      poll_frames_(o.poll_frames),
      paced_(o.paced),
      block_(o.block),
      dut_(Dut::Parse(o.dut, 48000)),
      rng_(o.seed) {
  // Sizes the look-ahead to the latency of the device under test, which is parsed at 48000, the
  // default of `rate_`.
  ResetAhead();
}

// ---- Clock

void PacedStream::SleepMs(double ms) {
  // A wait ends any run of busy polling, so the next reads again see a still clock for
  // `kSpinReads` reads.
  spin_ = 0;
  if (!(ms > 0)) return;
  now_ms_ += ms;
  // Fractional frames carry over: 1 ms at 44100 is 44.1 frames, so 44 move now and 0.1 waits, and
  // ten such sleeps move 441 frames in all.
  const double f = ms * rate_ / 1000.0 + frac_;
  const auto whole = static_cast<std::int64_t>(std::floor(f));
  frac_ = f - static_cast<double>(whole);
  Advance(whole);
}

void PacedStream::Spin() {
  // The first `kSpinReads` reads in a row cost no time; each read after them moves `poll_frames_`
  // frames.
  if (++spin_ > kSpinReads) Advance(poll_frames_);
}

// Paced: waits until the wall clock has caught up with the simulated time. A lab left idle
// does not bank the time it stood still (it never runs faster than the device).
void PacedStream::Pace(std::int64_t frames) {
  if (!paced_) return;
  using Clock = std::chrono::steady_clock;
  const auto wall = Clock::now();
  const auto slack = std::chrono::milliseconds(20);
  // The deadline never trails the wall clock by more than 20 ms. A move of 4096 frames at 48000
  // then adds about 85.3 ms to it.
  if (due_ < wall - slack) due_ = wall - slack;
  due_ += std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(frames) / rate_));
  if (due_ > wall) std::this_thread::sleep_until(due_);
}

void PacedStream::Advance(std::int64_t frames) {
  if (frames <= 0) return;
  Pace(frames);
  Move(frames);
}

void PacedStream::MoveStreams(std::int64_t frames) {
  // Time with no running stream, or after the device went away, passes without audio. The DUT and
  // the look-ahead are reset, so the next transfer starts into a quiet device.
  if (gone_ || (!playing_ && !capturing_)) {
    now_ += frames;
    dut_.Reset();
    ResetAhead();
    return;
  }
  while (frames > 0) {
    // Blocks of at most `block_`, so `BlockStarts` hooks fall between blocks; 10000 frames with a
    // block of 4096 run as 4096, 4096 and 1808.
    const std::int64_t m = std::min(frames, block_);
    BlockStarts(m);
    Generate(m);
    now_ += m;
    frames -= m;
  }
}

// ---- Device under test

void PacedStream::ChangeDut(const std::string& text) {
  // Parsed before anything is assigned, so a throw keeps the previous DUT and its name.
  dut_ = Dut::Parse(text, rate_);
  dut_text_ = text;
  ResetAhead();
}

void PacedStream::SetRate(int rate) {
  if (rate == rate_) return;
  rate_ = rate;
  dut_ = Dut::Parse(dut_text_, rate);
  ResetAhead();
}

// The output computed ahead for the frames the device under test lags: silence.
void PacedStream::ResetAhead() {
  ahead_.assign(static_cast<std::size_t>(dut_.Latency()), 0.0);
}

// ---- Streams

std::vector<std::string> PacedStream::DeviceNames() const {
  if (gone_) return {};
  return {device_name_};
}

bool PacedStream::OpenOutput(int rate) {
  if (gone_) return false;
  stream_rate_ = rate;
  SetRate(rate);
  out_open_ = true;
  return true;
}

void PacedStream::CloseOutput() {
  StopPlayback();
  out_open_ = false;
}

bool PacedStream::OpenInput(int rate, int channels) {
  // Only one or two channels, since the wiring has two sources. A running capture stops before the
  // format changes.
  if (gone_ || channels < 1 || channels > 2) return false;
  StopCapture();
  stream_rate_ = rate;
  SetRate(rate);
  channels_ = channels;
  in_open_ = true;
  return true;
}

void PacedStream::CloseInput() {
  StopCapture();
  in_open_ = false;
}

void PacedStream::StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) {
  if (!out_open_ || gone_ || n == 0) return;
  // Playback positions count from `tp_`, the frame at which this transfer started.
  play_ = s, play_n_ = n, play_loops_ = loops, tp_ = now_;
  playing_ = true;
  spin_ = 0;  // a new transfer: its position sampling runs on a still clock
}

void PacedStream::StopPlayback() {
  playing_ = false;
  play_ = nullptr;
}

void PacedStream::StartCapture(std::int16_t* buffer, std::size_t ring, std::uint64_t total) {
  if (!in_open_ || gone_ || ring == 0) return;
  cap_ = buffer, ring_ = ring, total_ = static_cast<std::int64_t>(total), tc_ = now_;
  dropped_ = 0, drop_until_ = 0, cap_seen_ = 0, cap_last_ = 0;
  capturing_ = true;
  spin_ = 0;
}

void PacedStream::StopCapture() {
  // Keeps the last count, so `CapturePosition` still reports it after the stop.
  if (capturing_) cap_last_ = CapturedFrames();
  capturing_ = false;
  cap_ = nullptr;
}

std::int64_t PacedStream::PlayPosition() {
  Spin();
  return gone_ ? play_frozen_ : PlayedFrames();
}

// Never goes back within a transfer, though an overrun takes frames out of what arrived.
std::int64_t PacedStream::CapturePosition() {
  Spin();
  if (gone_) return cap_frozen_;
  if (!capturing_) return cap_last_;
  // An overrun raises `dropped_` and would make `CapturedFrames` fall; the maximum keeps the
  // reported position from going back.
  cap_seen_ = std::max(cap_seen_, CapturedFrames());
  return cap_seen_;
}

std::int64_t PacedStream::PlayedFrames() const {
  if (!playing_) return 0;
  // Can be negative right after a start: with a latency of 256, 100 frames in gives -156. Loops of
  // 0 play without end and are never clamped.
  std::int64_t k = now_ - tp_ - latency_;
  const auto end = static_cast<std::int64_t>(play_n_) * play_loops_;
  if (play_loops_ != 0 && k > end) k = end;
  return k;
}

std::int64_t PacedStream::CapturedFrames() const {
  if (!capturing_) return cap_last_;
  // Lost frames are not counted, and the count stops at `total_` when a total was given.
  const std::int64_t j = std::max<std::int64_t>(0, now_ - tc_ - dropped_);
  return total_ > 0 ? std::min(j, total_) : j;
}

void PacedStream::Vanish() {
  if (gone_) return;
  play_frozen_ = PlayedFrames();
  cap_frozen_ = CapturedFrames();
  gone_ = true;
}

void PacedStream::Overrun(std::int64_t frames) {
  // The gap is counted even with no capture running; only a running capture loses frames.
  ++gaps_;
  if (!capturing_) return;
  dropped_ += frames;
  drop_until_ = now_ + frames;
}

double PacedStream::PlayingRms() const {
  if (!playing_ || !play_ || play_n_ == 0) return 0.0;
  double sum = 0;
  // The rms covers one period of the transfer, not the loops.
  for (std::size_t i = 0; i < play_n_; ++i) sum += static_cast<double>(play_[i]) * play_[i];
  return std::sqrt(sum / static_cast<double>(play_n_));
}

void PacedStream::Generate(std::int64_t m) {
  // The output for frames now + lead ... : what the device under test takes in now.
  const auto lead = static_cast<std::int64_t>(ahead_.size());
  dut_out_.assign(static_cast<std::size_t>(m), 0.0);
  const double volts = OutputVoltsPerCount();
  if (playing_ && play_ && volts != 0.0) {
    const auto n = static_cast<std::int64_t>(play_n_);
    const std::int64_t end =
        play_loops_ == 0 ? std::numeric_limits<std::int64_t>::max() : n * play_loops_;
    const std::int64_t delay = latency_ + hidden_latency_;
    for (std::int64_t i = 0; i < m; ++i) {
      // The sample computed is the one due at frame now_ + lead. The hidden latency delays it
      // beyond what `PlayPosition` shows.
      const std::int64_t k = now_ + lead + i - tp_ - delay;
      if (k >= 0 && k < end) dut_out_[static_cast<std::size_t>(i)] = play_[k % n] * volts;
    }
  }
  // `ahead_` is a queue of `lead` frames: the new block goes in at the back and the oldest `m`
  // frames come out as the direct output. The direct signal thus lags the DUT's input by exactly
  // the DUT's latency.
  ahead_.insert(ahead_.end(), dut_out_.begin(), dut_out_.end());
  out_.assign(ahead_.begin(), ahead_.begin() + m);
  ahead_.erase(ahead_.begin(), ahead_.begin() + m);
  // Processed in place, so `dut_out_` now holds the DUT's output, aligned frame by frame with
  // `out_`.
  dut_.Process(dut_out_.data(), dut_out_.size());
  if (!capturing_ || !cap_) return;
  const InputWiring w = Wiring();
  for (std::int64_t i = 0; i < m; ++i) {
    const std::int64_t t = now_ + i;
    // Frames inside an overrun never reach the ring. Because `dropped_` is subtracted from `j`,
    // the frames after the overrun close the gap in the buffer.
    if (t < drop_until_) continue;
    const std::int64_t j = t - tc_ - dropped_;
    if (j < 0 || (total_ > 0 && j >= total_)) continue;
    const auto f = static_cast<std::size_t>(i);
    double signal[2] = {dut_out_[f], out_[f]};
    // Noise is added either once per signal, so two channels picking the same signal read equal
    // samples, or once per channel.
    if (noise_ > 0 && !w.channel_noise)
      for (double& v : signal) v += noise_ * normal_(rng_);
    double in[2] = {signal[w.source[0] & 1], signal[w.source[1] & 1]};
    if (noise_ > 0 && w.channel_noise)
      for (double& v : in) v += noise_ * normal_(rng_);
    std::int16_t* frame =
        cap_ + static_cast<std::size_t>(j % static_cast<std::int64_t>(ring_)) * channels_;
    for (int c = 0; c < channels_; ++c) frame[c] = Adc(in[c] * w.counts_per_volt);
  }
}

std::unique_ptr<AudioStreams> MakeLabStreams(std::shared_ptr<PacedStream> lab) {
  return std::make_unique<LabStreams>(std::move(lab));
}

std::unique_ptr<Clock> MakeLabClock(std::shared_ptr<PacedStream> lab) {
  return std::make_unique<LabClock>(std::move(lab));
}

}  // namespace vorn
