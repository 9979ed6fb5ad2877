/*
 * Drives the board's playback and capture through the active backend's AudioStreams and Clock.
 * State that spans calls lives in the current hardware's AudioState: presence, input format, the
 * looping buffer, continuous-capture bookkeeping and the signal buffers. Transfers start streams
 * on caller buffers and poll their positions. WaitUntil bounds each wait by the transfer's nominal
 * length plus a margin and turns a vanished device into AudioError. Transfers compare the streams'
 * gap counter before and after and repeat, up to kGapAttempts, before StreamGapError. The
 * play-and-capture calls copy the signal through when there is no hardware.
 */
#include "hardware/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hardware/board.h"
#include "hardware/generic_interface.h"
#include "hardware/hardware_state.h"
#include "hardware/run_mode.h"

namespace vorn {

namespace {

AudioState& St() {
  return CurrentHardware().audio;
}

bool Inside(const std::int16_t* p, const std::vector<std::int16_t>& v) {
  // A null pointer or an empty buffer never counts as inside.
  return p && !v.empty() && p >= v.data() && p < v.data() + v.size();
}

// Stops the streams that use the signal buffers before they are reallocated.
void ReleaseSignalBuffers() {
  AudioState& a = St();
  const SignalBuffers& sb = a.signals;
  // Assigning the vectors may move their storage, so a loop or continuous capture pointing into
  // either buffer is stopped first.
  if (Inside(a.looping, sb.play) || Inside(a.looping, sb.capture)) StopPlay();
  if (Inside(a.cont_buffer, sb.play) || Inside(a.cont_buffer, sb.capture)) StopContinuous();
}

// Polls are spaced this far apart; every wait gives up after its bound.
constexpr double kPollMs = 0.25;
// Slack on top of the nominal duration of a transfer before a device counts as stalled.
constexpr double kStallMarginMs = 2000.0;

AudioStreams& Streams() {
  return *ActiveBackend().streams;
}
Clock& Clk() {
  return *ActiveBackend().clock;
}

int Rate() {
  const int r = Streams().StreamRate();
  // Falls back to 48000 when the stream reports no rate, so FramesToMs never divides by zero.
  return r > 0 ? r : 48000;
}

double FramesToMs(double frames) {
  return 1000.0 * frames / Rate();
}

[[noreturn]] void Stalled(const char* what) {
  throw AudioError(std::string("The audio device stopped delivering samples (") + what +
                   "). Check the device and its connection, then start the measurement again.");
}

// Polls `done` until it holds, at most `bound_ms` on the hardware clock.
template <class F>
void WaitUntil(F done, double bound_ms, const char* what) {
  const double start = Clk().NowMs();
  // Device loss is checked before the timeout each round, so an unplugged device reports
  // kDeviceGoneText rather than a stall.
  while (!done()) {
    if (Streams().Gone()) throw AudioError(kDeviceGoneText);
    if (Clk().NowMs() - start > bound_ms) Stalled(what);
    Clk().SleepMs(kPollMs);
  }
}

void WaitCaptured(std::int64_t frames, const char* what) {
  // The bound is the capture's own duration plus the margin: 48000 frames at 48000 Hz allow 1000 +
  // 2000 = 3000 ms.
  WaitUntil([&] { return Streams().CapturePosition() >= frames; },
            FramesToMs(static_cast<double>(frames)) + kStallMarginMs, what);
}

// Runs `transfer` until it completes without a gap in the streams, at most kGapAttempts
// times; a transfer interrupted every time is refused.
template <class F>
auto WithoutGaps(F transfer) {
  for (int attempt = 1;; ++attempt) {
    const std::uint64_t before = Streams().Gaps();
    auto result = transfer();
    // A transfer counts only when the gap counter did not move across it; with kGapAttempts at 3
    // it runs at most three times.
    if (Streams().Gaps() == before) return result;
    if (attempt >= kGapAttempts) throw StreamGapError();
  }
}

std::int64_t RoundHalfEven(double v) {
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5 gives
  // 4.
  return static_cast<std::int64_t>(std::nearbyint(v));
}

}  // namespace

bool AudioPresent() {
  return St().present;
}
void SetAudioPresent(bool present) {
  St().present = present;
}

const std::string& BoardDeviceName() {
  return St().board_name;
}
void SetBoardDeviceName(const std::string& name) {
  St().board_name = name.empty() ? std::string(kBoardName) : name;
}

std::vector<std::string> ListInputDevices() {
  std::vector<std::string> names = Streams().CaptureDeviceNames();
  for (std::string& n : names) {
    if (n.size() > 32) n.resize(32);
  }
  return names;
}

bool FindBoardAudio() {
  bool found = false;
  for (const std::string& n : Streams().CaptureDeviceNames()) {
    if (n.find(St().board_name) != std::string::npos) found = true;
  }
  St().present = found;
  return found;
}

void LocateBoardAudio() {
  auto last_match = [](const std::vector<std::string>& names) {
    int idx = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
      // The loop runs to the end, so the last match wins; -1 is passed when none matches.
      if (names[i].find(St().board_name) != std::string::npos) idx = i;
    }
    return idx;
  };
  AudioStreams& s = Streams();
  s.SelectDevices(last_match(s.CaptureDeviceNames()), last_match(s.PlaybackDeviceNames()));
}

void OpenOutput(int rate) {
  if (!St().present) return;
  if (!Streams().OpenOutput(rate)) throw AudioError("The playback device cannot be opened.");
  SetCurrentRate(rate);
}

void CloseOutput() {
  if (!St().present) return;
  Streams().CloseOutput();
}

static void OpenInput(int rate, int channels) {
  if (!St().present) return;
  if (!Streams().OpenInput(rate, channels))
    throw AudioError("The capture device cannot be opened.");
  // Recorded so ReopenInput and ReopenInputAs can restore this format.
  St().input_channels = channels;
  St().input_rate = rate;
  St().input_open = true;
  SetCurrentRate(rate);
}

void OpenInputMono(int rate) {
  OpenInput(rate, 1);
}
void OpenInputStereo(int rate) {
  OpenInput(rate, 2);
}

void CloseInput() {
  if (!St().present) return;
  Streams().CloseInput();
  St().input_open = false;
}

void ReopenInput() {
  if (!St().present) return;
  Streams().CloseInput();
  OpenInput(St().input_rate, St().input_channels);
}

// Reopens the capture device with the layout the caller's buffer has, so that a mono
// buffer never receives stereo frames.
static void ReopenInputAs(bool stereo) {
  const int channels = stereo ? 2 : 1;
  // Same channel count: the last format is reopened; otherwise OpenInput records the new count
  // too.
  if (Streams().InputChannels() == channels) {
    ReopenInput();
  } else {
    Streams().CloseInput();
    OpenInput(St().input_rate, channels);
  }
}

void PlayLoop(std::size_t n, const std::int16_t* buffer) {
  if (!St().present || n == 0) return;
  Streams().StopPlayback();
  Streams().StartPlayback(buffer, n, 0);
  // Remembered for LoopPosition and for ReleaseSignalBuffers.
  St().looping = buffer;
}

void StopPlay() {
  St().looping = nullptr;
  if (!St().present) return;
  Streams().StopPlayback();
}

void CaptureBlock(std::size_t n, bool stereo, std::int16_t* buffer) {
  if (!St().present || n == 0) return;
  if (Streams().Gone()) throw AudioError(kDeviceGoneText);
  // The reopen, start and wait sequence repeats as a whole on a gap; the lambda returns 0 only
  // because WithoutGaps passes a result back.
  WithoutGaps([&] {
    ReopenInputAs(stereo);
    AudioStreams& s = Streams();
    s.StartCapture(buffer, n, n);
    try {
      WaitCaptured(static_cast<std::int64_t>(n), "block capture");
    } catch (...) {
      s.StopCapture();
      throw;
    }
    s.StopCapture();
    return 0;
  });
}

static int CaptureSyncedOnce(std::size_t period, std::size_t n, bool stereo, std::int16_t* buffer);

int CaptureSynced(std::size_t period, std::size_t n, bool stereo, std::int16_t* buffer) {
  if (!St().present || n == 0 || period == 0) return 0;
  if (Streams().Gone()) throw AudioError(kDeviceGoneText);
  return WithoutGaps([&] { return CaptureSyncedOnce(period, n, stereo, buffer); });
}

static int CaptureSyncedOnce(std::size_t period, std::size_t n, bool stereo, std::int16_t* buffer) {
  ReopenInputAs(stereo);
  AudioStreams& s = Streams();
  const auto per = static_cast<std::int64_t>(period);
  std::int64_t p = 0;
  const double bound = FramesToMs(2.0 * per) + kStallMarginMs;
  WaitUntil(
      [&] {
        p = s.PlaybackPosition();
        // Waits until playback lies in the first half of a period, so the next boundary is at
        // least half a period away. Example: per = 4800, p = 6000 gives 1200 < 2400, k = 1,
        // boundary 9600; capture starts once playback passes 9350.
        return p >= 0 && p - per * (p / per) < per / 2;
      },
      bound, "waiting for the output period");
  const std::int64_t k = p / per;
  const std::int64_t boundary = per * (k + 1);
  WaitUntil([&] { return s.PlaybackPosition() > boundary - 250; }, bound,
            "waiting for the output period");
  s.StartCapture(buffer, n, n);
  double sum = 0;
  int count = 0;
  try {
    while (count < 1024) {
      const std::int64_t play = s.PlaybackPosition();
      const std::int64_t cap = s.CapturePosition();
      // Each entry is the capture index at which the boundary fell: play 9700 and cap 30 give -70.
      // The loop polls without sleeping, up to 1024 times or until the capture is complete.
      sum += static_cast<double>(cap - (play - boundary));
      ++count;
      if (cap >= static_cast<std::int64_t>(n)) break;
    }
    WaitCaptured(static_cast<std::int64_t>(n), "synchronised capture");
  } catch (...) {
    s.StopCapture();
    throw;
  }
  s.StopCapture();
  return static_cast<int>(RoundHalfEven(sum / count));
}

void StartContinuous(int half_bytes, int rate, bool stereo, std::int16_t* buffer) {
  // Below 2, each half would hold zero frames.
  if (!St().present || half_bytes < 2) return;
  AudioStreams& s = Streams();
  s.StopCapture();
  s.CloseInput();
  OpenInput(rate, stereo ? 2 : 1);
  // Both halves hold half_bytes/2 frames and lie back to back.
  St().cont_half_frames = half_bytes / 2;
  // Example: half_bytes = 8192 gives 4096 frames per half and an 8192-frame capture area.
  s.StartCapture(buffer, static_cast<std::size_t>(2 * St().cont_half_frames), 0);
  St().cont_running = true;
  St().cont_buffer = buffer;
  // Baselines: ContinuousGap reports only later gaps, and the stall timer in ContinuousPosition
  // starts now.
  St().cont_gaps = s.Gaps();
  St().cont_position = 0;
  St().cont_moved_ms = Clk().NowMs();
}

std::int64_t ContinuousPosition() {
  if (!St().present || !St().cont_running) return 0;
  AudioState& a = St();
  const std::int64_t p = Streams().CapturePosition();
  const double now = Clk().NowMs();
  // The timer restarts whenever the position moves; with 4800-frame halves at 48000 Hz it fires
  // after 100 + 2000 ms without movement.
  if (p != a.cont_position) {
    a.cont_position = p;
    a.cont_moved_ms = now;
  } else if (now - a.cont_moved_ms >
             FramesToMs(static_cast<double>(a.cont_half_frames)) + kStallMarginMs) {
    Stalled("continuous capture");
  }
  return p;
}

int ContinuousHalfFilled() {
  if (!St().present || !St().cont_running || St().cont_half_frames <= 0) return -1;
  const std::int64_t halves = Streams().CapturePosition() / St().cont_half_frames;
  // The position counts every frame since the start, so completed halves alternate: with
  // 1000-frame halves, 2500 gives half 1 and 3100 gives half 0.
  return halves == 0 ? -1 : static_cast<int>((halves - 1) % 2);
}

bool ContinuousRunning() {
  return St().cont_running;
}

bool ContinuousGap() {
  if (!St().present || !St().cont_running) return false;
  const std::uint64_t now = Streams().Gaps();
  const bool gap = now != St().cont_gaps;
  // Moving the baseline reports each gap once.
  St().cont_gaps = now;
  return gap;
}

void StopContinuous() {
  St().cont_buffer = nullptr;
  if (!St().present) return;
  if (St().cont_running) Streams().StopCapture();
  St().cont_running = false;
  St().cont_half_frames = 0;
}

std::optional<std::int64_t> LoopPosition() {
  if (!St().present || !St().looping) return std::nullopt;
  return Streams().PlaybackPosition() - ConverterLatency();
}

std::optional<std::int64_t> LoopArrivalInContinuous() {
  if (!St().present || !St().looping || !St().cont_running) return std::nullopt;
  AudioStreams& s = Streams();
  const std::int64_t play = s.PlaybackPosition();
  // The capture position read after the playback position: the lag comes out at worst a
  // little late, never early.
  const std::int64_t capture = s.CapturePosition();
  return capture - play + ConverterLatency();
}

int DelayFromEntries(const std::vector<std::int64_t>& entries) {
  if (entries.empty()) return 0;
  double sum = 0;
  std::int64_t mx = entries[0], mn = entries[0];
  for (std::int64_t e : entries) {
    sum += static_cast<double>(e);
    mx = std::max(mx, e);
    mn = std::min(mn, e);
  }
  const double mean = sum / static_cast<double>(entries.size());
  double kept = 0;
  for (std::int64_t e : entries) {
    // Entries within 2 of either extreme are replaced by the mean. Example {10, 11, 12, 13, 14}:
    // mean 12; 10, 11, 13 and 14 become 12, result 12.
    kept += (e > mx - 2 || e < mn + 2) ? mean : static_cast<double>(e);
  }
  return static_cast<int>(RoundHalfEven(kept / static_cast<double>(entries.size())));
}

void ReduceToMono(std::size_t frames, int channel_mode, const std::int16_t* stereo,
                  std::int16_t* mono) {
  for (std::size_t i = 0; i < frames; ++i) {
    const int a = stereo[2 * i];
    const int b = stereo[2 * i + 1];
    int v = a;
    if (channel_mode == 1) {
      v = b;
    } else if (channel_mode == 2) {
      // Held to 16 bits: 30000 - (-30000) gives 32767.
      v = std::clamp(a - b, -32767, 32767);
    }
    mono[i] = static_cast<std::int16_t>(v);
  }
}

void RotateLeft(std::size_t n, int delay, std::int16_t* samples) {
  if (n == 0 || delay <= 0) return;
  std::rotate(samples, samples + (static_cast<std::size_t>(delay) % n), samples + n);
}

int PeakOf(std::size_t n, const std::int16_t* source, std::int16_t* dest) {
  int peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dest[i] = source[i];
    peak = std::max(peak, std::abs(static_cast<int>(source[i])));
  }
  return peak;
}

int PlayAndCaptureStereo(std::size_t n, int loops, const std::int16_t* signal,
                         std::int16_t* capture, int& delay) {
  if (NoHardware() || !St().present) {
    delay = 0;
    int peak = 0;
    // Backwards, so that a signal at the start of the capture buffer is read before it is
    // overwritten.
    for (std::size_t i = n; i-- > 0;) {
      const std::int16_t v = signal[i];
      // Writing at 2i and 2i + 1 touches only indices at or above i, so signal entries still to be
      // read stay intact when the buffers coincide.
      capture[2 * i] = capture[2 * i + 1] = v;
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  }
  if (n == 0) {
    delay = 0;
    return 0;
  }
  loops = std::max(loops, 1);
  AudioStreams& s = Streams();
  if (s.Gone()) throw AudioError(kDeviceGoneText);
  const auto total = static_cast<std::int64_t>(n) * loops;
  // The capture device delivers what it was opened with; play-and-capture needs stereo.
  if (s.InputChannels() != 2) OpenInputStereo(St().input_rate);

  std::vector<std::int64_t> entries;
  entries.reserve(1024);
  int d = 0;
  int attempt = 0;
  int gap_attempts = 0;
  do {
    const std::uint64_t gaps = s.Gaps();
    entries.clear();
    s.StartCapture(capture, n, static_cast<std::uint64_t>(total));
    try {
      s.StartPlayback(signal, n, static_cast<std::uint32_t>(loops));
      // Sample the lag between the streams while they run.
      while (entries.size() < 1024) {
        const std::int64_t p1 = s.PlaybackPosition();
        const std::int64_t c1 = s.CapturePosition();
        // The two reading orders skew the difference in opposite directions, so averaging both
        // kinds cancels the time between reads.
        entries.push_back(c1 - p1);
        const std::int64_t c2 = s.CapturePosition();
        const std::int64_t p2 = s.PlaybackPosition();
        entries.push_back(c2 - p2);
        if (c2 >= total) break;
      }
      WaitCaptured(total, "play and capture");
    } catch (...) {
      s.StopPlayback();
      s.StopCapture();
      throw;
    }
    s.StopPlayback();
    s.StopCapture();
    // A cycle interrupted by an overrun or underrun holds samples that do not fit
    // together: it is made again, and refused when every attempt was interrupted.
    if (s.Gaps() != gaps) {
      if (++gap_attempts >= kGapAttempts) throw StreamGapError();
      // d = -1 keeps the condition true, since continue jumps to it; gap attempts are counted
      // apart from the six delay attempts.
      d = -1;
      continue;
    }
    d = DelayFromEntries(entries);
    ++attempt;
  } while ((d < 0 || d >= 2047) && attempt < 6);
  d = std::clamp(d, 0, 2047);
  // The part of the round trip that the positions do not show (a generic interface's
  // converters, measured by its calibration).
  const int converter = ConverterLatency();
  delay = d + converter;

  // The rotation is in stereo frames: n = 4800, d = 300 and converter 20 move captured frame 320
  // to index 0, shifting 640 samples.
  const std::size_t frames = (static_cast<std::size_t>(d) + converter) % n;
  if (frames > 0) std::rotate(capture, capture + 2 * frames, capture + 2 * n);
  int peak = 0;
  for (std::size_t i = 0; i < 2 * n; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(capture[i])));
  return peak;
}

int PlayAndCapture(std::size_t n, int loops, int channel_mode, const std::int16_t* signal,
                   std::int16_t* capture, int& delay) {
  if (NoHardware() || !St().present) {
    delay = 0;
    if (n == 0) return 0;
    if (signal == capture) return PeakOf(n, signal, capture);
    // memmove because the buffers may overlap; PeakOf then copies in place.
    std::memmove(capture, signal, n * sizeof(std::int16_t));
    return PeakOf(n, capture, capture);
  }
  PlayAndCaptureStereo(n, loops, signal, capture, delay);
  // In place works: frame i is read from 2i and 2i + 1 before index i is written, and later reads
  // lie above i.
  ReduceToMono(n, channel_mode, capture, capture);
  int peak = 0;
  for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(capture[i])));
  return peak;
}

void RescaleLoadedSignal(float scale) {
  BoardState& b = Board();
  SignalBuffers& sig = St().signals;
  if (sig.loaded && b.AppliedScale > 0) {
    // Example: applied 0.5 and new scale 0.25 give k = 0.5, so 1000 becomes 500; with nothing
    // loaded only the scale is recorded.
    const double k = static_cast<double>(scale) / b.AppliedScale;
    const std::size_t n = std::min(sig.play_length, sig.play.size());
    auto rescale = [&] {
      for (std::size_t i = 0; i < n; ++i) {
        const double v = std::nearbyint(sig.play[i] * k);
        sig.play[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
      }
    };
    // The looping output may be reading these samples on the stream's own thread.
    Streams().EditPlayback(rescale);
  }
  b.AppliedScale = scale;
}

SignalBuffers& Signals() {
  return St().signals;
}

void AllocSignalBuffers(std::size_t n) {
  ReleaseSignalBuffers();
  // Sized for n stereo frames, after the streams using the old storage are stopped.
  St().signals.capture.assign(2 * n, 0);
  St().signals.play.assign(2 * n, 0);
  St().signals.play_length = 0;
  St().signals.loaded = false;
}

void FreeSignalBuffers() {
  ReleaseSignalBuffers();
  St().signals.capture = {};
  St().signals.play = {};
  St().signals.play_length = 0;
  St().signals.loaded = false;
}

}  // namespace vorn
