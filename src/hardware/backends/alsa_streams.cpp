/*
 * Runs one ALSA playback stream and one capture stream from a single background thread. OpenOutput
 * and OpenInput reopen a device by calling Stop, which joins the thread, and then Restart, which
 * prepares and links the streams, prefills playback and launches Run. Run calls Pump in a loop.
 * Pump sends the requested signal (or zeros) to playback and copies the chosen capture channels
 * into the caller's ring. Start requests are handed over under mu_, and the caller waits until
 * Pump anchors frame 0 of the request to the counters written_ or read_. Positions are published
 * through atomics for other threads to poll.
 */
#include "hardware/backends/alsa_streams.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace vorn {

namespace {

// A short playback queue keeps the play-to-capture lag well inside the latency range.
constexpr unsigned kLatencyUs = 20000;
// Caps each transfer per pass and sizes out_buf_ and in_buf_. Restart prefills half of it (128
// frames).
constexpr int kChunk = 256;

// Opens `name` with at least `channels` channels (more when the device's minimum is
// higher); `channels` receives the count in force.
snd_pcm_t* OpenPcm(const std::string& name, snd_pcm_stream_t stream, int rate, int& channels) {
  snd_pcm_t* pcm = nullptr;
  // The stream is non-blocking, so transfers return -EAGAIN instead of waiting. Pump does its
  // waiting in snd_pcm_wait.
  if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0) return nullptr;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned lo = 1, hi = 0;
  // When the limits cannot be queried, `channels` stays as asked and set_params decides. For
  // example, a request for 1 channel on a device whose minimum is 2 becomes 2.
  if (snd_pcm_hw_params_any(pcm, hw) >= 0 && snd_pcm_hw_params_get_channels_min(hw, &lo) >= 0 &&
      snd_pcm_hw_params_get_channels_max(hw, &hi) >= 0) {
    if (static_cast<unsigned>(channels) < lo) channels = static_cast<int>(lo);
    if (static_cast<unsigned>(channels) > hi) {
      snd_pcm_close(pcm);
      return nullptr;
    }
  }
  // The fifth-from-last argument enables ALSA's software resampling. On failure the handle is
  // closed so that nothing leaks.
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(channels), static_cast<unsigned>(rate), 1,
                         kLatencyUs) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// Checks only that the device opens in this direction; no parameters are tried.
bool CanOpen(const std::string& name, snd_pcm_stream_t stream) {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_close(pcm);
  return true;
}

// ALSA's own diagnostics would go to standard error; the program reports failures itself.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaStreams::AlsaStreams(std::string device, std::function<double()> gain, ChannelMap map)
    : device_(std::move(device)),
      capture_name_(device_),
      playback_name_(device_),
      gain_(std::move(gain)),
      map_(map) {
  snd_lib_error_set_handler(&Quiet);
}

AlsaStreams::~AlsaStreams() {
  // Stop joins the I/O thread first, so Pump never touches a closed handle.
  Stop();
  if (playback_) snd_pcm_close(playback_);
  if (capture_) snd_pcm_close(capture_);
}

// For example, "hw:0,0 - USB Audio" gives "hw:0,0". An entry without " - " is returned whole.
std::string AlsaStreams::OpenName(const std::string& entry) {
  const auto cut = entry.find(" - ");
  return cut == std::string::npos ? entry : entry.substr(0, cut);
}

std::vector<std::string> AlsaStreams::Names(bool capture) {
  std::vector<std::string> names;
  const snd_pcm_stream_t stream = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
  // The configured device comes first, and only when it opens in this direction. Hint entries with
  // the same name are skipped below so that it is not listed twice.
  if (!device_.empty() && CanOpen(device_, stream)) names.push_back(device_);
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) == 0) {
    for (void** h = hints; *h; ++h) {
      char* name = snd_device_name_get_hint(*h, "NAME");
      char* desc = snd_device_name_get_hint(*h, "DESC");
      char* io = snd_device_name_get_hint(*h, "IOID");
      // A hint without IOID serves both directions.
      const bool ok = !io || std::string(io) == (capture ? "Input" : "Output");
      if (name && ok && device_ != name) {
        std::string entry = name;
        if (desc) {
          std::string d = desc;
          // Only the first line of a multi-line description is kept.
          d = d.substr(0, d.find('\n'));
          entry += " - " + d;
        }
        names.push_back(entry);
      }
      // The hint strings are allocated by ALSA and freed by the caller; free(nullptr) does
      // nothing.
      free(name);
      free(desc);
      free(io);
    }
    snd_device_name_free_hint(hints);
  }
  return names;
}

std::vector<std::string> AlsaStreams::CaptureDeviceNames() {
  return Names(true);
}
std::vector<std::string> AlsaStreams::PlaybackDeviceNames() {
  return Names(false);
}

// Indices refer to lists rebuilt here, and a negative or out-of-range index falls back to device_.
// The names take effect only at the next real open: an open stream at the same rate stays on its
// device.
void AlsaStreams::SelectDevices(int capture, int playback) {
  const auto c = Names(true), p = Names(false);
  capture_name_ =
      capture >= 0 && capture < static_cast<int>(c.size()) ? OpenName(c[capture]) : device_;
  playback_name_ =
      playback >= 0 && playback < static_cast<int>(p.size()) ? OpenName(p[playback]) : device_;
}

bool AlsaStreams::OpenOutput(int rate) {
  if (playback_ && out_rate_ == rate) return true;
  Stop();
  if (playback_) snd_pcm_close(playback_);
  // The highest channel that carries the signal sets the count (none named: the device's
  // minimum, every channel carrying it).
  int channels = 1;
  // For example, map_.playback = 0b101 gives 3 channels with out_carry_ {true, false, true}. A
  // zero mask gives 1 channel (or the device minimum), all of them carrying the signal.
  for (int c = 0; c < 32; ++c)
    if (map_.playback & (1u << c)) channels = c + 1;
  playback_ = OpenPcm(playback_name_, SND_PCM_STREAM_PLAYBACK, rate, channels);
  out_rate_ = playback_ ? rate : 0;
  hw_out_channels_ = channels;
  out_carry_.assign(static_cast<std::size_t>(channels), map_.playback == 0);
  for (int c = 0; c < channels; ++c)
    if (map_.playback & (1u << c)) out_carry_[static_cast<std::size_t>(c)] = true;
  // Restart restarts both streams, so an open capture stream is reset as well.
  return Restart() && playback_ != nullptr;
}

void AlsaStreams::CloseOutput() {
  if (!playback_) return;
  // Clearing play_ first keeps Stop from marking the request pending again.
  StopPlayback();
  Stop();
  snd_pcm_close(playback_);
  playback_ = nullptr;
  out_rate_ = 0;
  // Resumes the capture stream alone, if one is open.
  Restart();
}

bool AlsaStreams::OpenInput(int rate, int channels) {
  if (capture_ && in_rate_ == rate && channels_ == channels) return true;
  Stop();
  if (capture_) snd_pcm_close(capture_);
  // capture_a and capture_b count from 1, and 0 or less means device channel 0. For example, a=3,
  // b=1 with 2 channels gives in_pick_ {2, 0} and opens the device with 3 channels.
  in_pick_ = {std::max(map_.capture_a, 1) - 1};
  if (channels == 2) in_pick_.push_back(std::max(map_.capture_b, 1) - 1);
  int device_channels = *std::max_element(in_pick_.begin(), in_pick_.end()) + 1;
  capture_ = OpenPcm(capture_name_, SND_PCM_STREAM_CAPTURE, rate, device_channels);
  in_rate_ = capture_ ? rate : 0;
  channels_ = channels;
  hw_in_channels_ = device_channels;
  return Restart() && capture_ != nullptr;
}

void AlsaStreams::CloseInput() {
  if (!capture_) return;
  Stop();
  snd_pcm_close(capture_);
  capture_ = nullptr;
  in_rate_ = 0;
  Restart();
}

void AlsaStreams::Stop() {
  // Clearing running_ ends the Run loop; the thread is joined before mu_ is taken.
  running_ = false;
  if (io_.joinable()) io_.join();
  std::lock_guard<std::mutex> lock(mu_);
  // A looping signal survives the restart of the streams (reopening the capture device
  // must not silence the generator); it starts again from its first sample.
  play_active_ = false;
  // The counters restart at 0, so the signal must be anchored afresh by Pump.
  play_pending_ = play_ != nullptr;
  cap_active_ = cap_pending_ = false;
  // A capture request does not survive; the caller must call StartCapture again.
  cap_ = nullptr;
}

bool AlsaStreams::Restart() {
  // The output rate wins when both streams are open.
  rate_ = out_rate_ ? out_rate_ : in_rate_;
  if (!playback_ && !capture_) return true;
  for (snd_pcm_t* pcm : {playback_, capture_}) {
    if (!pcm) continue;
    // Dropping discards queued frames, and unlinking clears any earlier link so that the link
    // below starts fresh.
    snd_pcm_drop(pcm);
    snd_pcm_unlink(pcm);
    if (snd_pcm_prepare(pcm) < 0) return false;
  }
  // Once linked, starting playback starts capture too. Without a link (different rates or a failed
  // link), capture is started on its own below.
  const bool linked =
      playback_ && capture_ && out_rate_ == in_rate_ && snd_pcm_link(capture_, playback_) == 0;
  written_ = read_ = 0;
  play_pos_ = cap_pos_ = 0;
  if (playback_) {
    // Prefill a little silence so that the playback does not run dry at the start.
    std::vector<std::int16_t> silence(static_cast<std::size_t>(kChunk) * hw_out_channels_, 0);
    // The 128 prefilled frames count in written_, and playback positions take them back out
    // through snd_pcm_delay.
    const snd_pcm_sframes_t w = snd_pcm_writei(playback_, silence.data(), kChunk / 2);
    if (w > 0) written_ = w;
    snd_pcm_start(playback_);
  }
  if (capture_ && !linked) snd_pcm_start(capture_);
  out_buf_.assign(static_cast<std::size_t>(kChunk) * hw_out_channels_, 0);
  in_buf_.assign(static_cast<std::size_t>(kChunk) * hw_in_channels_, 0);
  t0_ = std::chrono::steady_clock::now();
  running_ = true;
  // The thread starts only after every field it reads is set.
  io_ = std::thread([this] { Run(); });
  return true;
}

void AlsaStreams::Run() {
  while (running_) {
    if (!Pump()) {
      running_ = false;  // the device failed: positions freeze and waits time out
      return;
    }
    // Devices without a clock of their own (the null device) are held to real time: never
    // more than a few milliseconds of samples ahead of the wall clock.
    for (;;) {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
      // For example, at 48000 Hz after 0.1 s, 4800 frames are due. If written_ is 5200, ahead is
      // 400, which exceeds 240 (5 ms), so the thread sleeps about 8.3 ms.
      const double ahead = static_cast<double>(std::max(written_, read_)) - elapsed * rate_;
      if (ahead <= rate_ / 200.0 || !running_) break;
      std::this_thread::sleep_for(std::chrono::duration<double>(ahead / rate_));
    }
  }
}

bool AlsaStreams::Recover(snd_pcm_t* pcm, long err) {
  // A non-blocking transfer with nothing to do; it is not counted as a gap.
  if (err == -EAGAIN) return true;
  if (err != -EPIPE && err != -ESTRPIPE) {
    gone_ = true;
    return false;
  }
  ++gaps_;
  if (snd_pcm_recover(pcm, static_cast<int>(err), 1) < 0) {
    gone_ = true;
    return false;
  }
  // A recovered stream is prepared but not running, so it is started again.
  snd_pcm_start(pcm);
  return true;
}

bool AlsaStreams::Pump() {
  // Waits at most 20 ms; the result is ignored because the avail checks decide what happens.
  snd_pcm_wait(capture_ ? capture_ : playback_, 20);
  if (playback_) {
    snd_pcm_sframes_t avail = snd_pcm_avail_update(playback_);
    if (avail < 0) {
      if (!Recover(playback_, avail)) return false;
      avail = 0;
    }
    const int n = static_cast<int>(std::min<snd_pcm_sframes_t>(avail, kChunk));
    if (n > 0) {
      // The gain is read once per chunk, outside the lock.
      const double g = gain_ ? gain_() : 1.0;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (play_pending_) {
          play_start_ = written_;
          play_pending_ = false;
          play_active_ = true;
        }
        for (int i = 0; i < n; ++i) {
          double x = 0;
          // k indexes the signal and wraps with the modulo. With play_n_ = 100 and 3 loops,
          // play_end_ is 300: k = 250 plays sample 50, and k = 300 plays silence.
          const std::int64_t k = written_ + i - play_start_;
          if (play_active_ && play_ && k >= 0 &&
              (play_end_ == 0 || static_cast<std::uint64_t>(k) < play_end_))
            x = play_[static_cast<std::uint64_t>(k) % play_n_];
          // For example, x = 30000 with g = 1.5 gives 45000, clamped to 32767.
          const auto v =
              static_cast<std::int16_t>(std::clamp(std::nearbyint(x * g), -32768.0, 32767.0));
          for (int c = 0; c < hw_out_channels_; ++c)
            out_buf_[static_cast<std::size_t>(i * hw_out_channels_ + c)] =
                out_carry_[static_cast<std::size_t>(c)] ? v : std::int16_t{0};
        }
      }
      // A short write adds only w frames, so the unwritten frames are regenerated from written_ on
      // the next pass.
      const snd_pcm_sframes_t w = snd_pcm_writei(playback_, out_buf_.data(), n);
      if (w < 0) {
        if (!Recover(playback_, w)) return false;
      } else {
        written_ += w;
      }
    }
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(playback_, &delay) < 0) delay = 0;
    std::lock_guard<std::mutex> lock(mu_);
    // delay counts frames queued but not yet played. Just after a start, p can be negative while
    // earlier frames drain, and it is capped at play_end_.
    std::int64_t p = play_active_ ? written_ - delay - play_start_ : 0;
    if (play_end_ != 0) p = std::min<std::int64_t>(p, static_cast<std::int64_t>(play_end_));
    play_pos_ = p;
  }
  if (capture_) {
    snd_pcm_sframes_t avail = snd_pcm_avail_update(capture_);
    if (avail < 0) {
      if (!Recover(capture_, avail)) return false;
      avail = 0;
    }
    const int n = static_cast<int>(std::min<snd_pcm_sframes_t>(avail, kChunk));
    if (n > 0) {
      const snd_pcm_sframes_t r = snd_pcm_readi(capture_, in_buf_.data(), n);
      if (r < 0) {
        if (!Recover(capture_, r)) return false;
      } else {
        std::lock_guard<std::mutex> lock(mu_);
        // The request's frame 0 is the first frame of this chunk.
        if (cap_pending_) {
          cap_start_ = read_;
          cap_pending_ = false;
          cap_active_ = true;
        }
        if (cap_active_ && cap_) {
          for (snd_pcm_sframes_t f = 0; f < r; ++f) {
            const std::int64_t j = read_ + f - cap_start_;
            // Frames past cap_total_ are dropped; with cap_total_ = 0 the ring wraps endlessly.
            if (j < 0 || (cap_total_ != 0 && static_cast<std::uint64_t>(j) >= cap_total_)) continue;
            // Frame j goes to slot j % ring_ with channels_ samples per slot. For example, with a
            // ring of 1000, frame 1500 lands in slot 500.
            std::int16_t* dst = cap_ + (static_cast<std::uint64_t>(j) % ring_) * channels_;
            for (int c = 0; c < channels_; ++c)
              dst[c] = in_buf_[static_cast<std::size_t>(f * hw_in_channels_ +
                                                        in_pick_[static_cast<std::size_t>(c)])];
          }
        }
        // read_ counts every frame read, including frames that were discarded.
        read_ += r;
        std::int64_t c = cap_active_ ? read_ - cap_start_ : 0;
        if (cap_total_ != 0) c = std::min<std::int64_t>(c, static_cast<std::int64_t>(cap_total_));
        // The release store pairs with the acquire load in CapturePosition, so frames below the
        // reported count are visible to the reader.
        cap_pos_.store(c, std::memory_order_release);
      }
    }
  }
  return true;
}

namespace {
// Waits (bounded) until the I/O thread has taken a request.
template <class F>
void AwaitTaken(std::mutex& mu, F pending, const std::atomic<bool>& running) {
  // Waits up to 5000 × 200 µs, about one second, and gives up early once the thread stops.
  for (int i = 0; i < 5000 && running; ++i) {
    {
      std::lock_guard<std::mutex> lock(mu);
      if (!pending()) return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}
}  // namespace

// `samples` is kept as a pointer, so it must stay valid until StopPlayback or the next start.
// loops = 0 makes play_end_ 0, which means endless.
void AlsaStreams::StartPlayback(const std::int16_t* samples, std::size_t n, std::uint32_t loops) {
  if (!playback_ || !running_ || n == 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    play_ = samples;
    play_n_ = n;
    play_end_ = static_cast<std::uint64_t>(n) * loops;
    play_active_ = false;
    play_pending_ = true;
    play_pos_ = 0;
  }
  // On return the thread has normally anchored the request, so positions count from the start of
  // the signal.
  AwaitTaken(
      mu_, [this] { return play_pending_; }, running_);
}

void AlsaStreams::StopPlayback() {
  std::lock_guard<std::mutex> lock(mu_);
  play_active_ = false;
  play_pending_ = false;
  play_ = nullptr;
  play_pos_ = 0;
}

// The edit runs under mu_, so calling any method here that locks mu_ would deadlock.
void AlsaStreams::EditPlayback(const std::function<void()>& edit) {
  // The I/O thread copies the playing samples out under this lock, so an edit is never
  // seen half done within one chunk.
  std::lock_guard<std::mutex> lock(mu_);
  edit();
}

// `buffer` must hold ring_frames × channels_ samples, and total_frames = 0 means endless.
void AlsaStreams::StartCapture(std::int16_t* buffer, std::size_t ring_frames,
                               std::uint64_t total_frames) {
  if (!capture_ || !running_ || ring_frames == 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    cap_ = buffer;
    ring_ = ring_frames;
    cap_total_ = total_frames;
    cap_active_ = false;
    cap_pending_ = true;
    cap_pos_ = 0;
  }
  AwaitTaken(
      mu_, [this] { return cap_pending_; }, running_);
}

void AlsaStreams::StopCapture() {
  std::lock_guard<std::mutex> lock(mu_);
  cap_active_ = false;
  cap_pending_ = false;
  cap_ = nullptr;
}

std::int64_t AlsaStreams::PlaybackPosition() {
  return play_pos_.load();
}
// The acquire load pairs with the release store in Pump.
std::int64_t AlsaStreams::CapturePosition() {
  return cap_pos_.load(std::memory_order_acquire);
}

}  // namespace vorn
