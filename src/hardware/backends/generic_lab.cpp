// The virtual lab's generic audio interface (generic_lab.h). Its core keeps one simulated
// sample clock like the board's lab: audio is computed in blocks as time moves, the
// output computed as far ahead as the device under test lags. An overrun drops input
// frames, so the capture's samples on either side of it do not belong together, exactly
// what a real interface does; the stream's gap count says that it happened.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <thread>

#include "hardware/backends/backends.h"
#include "hardware/backends/digital_mixer.h"
#include "hardware/generic_lab.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr std::int64_t kBlock = 4096;
constexpr int kSpinReads = 4096;
// Input frames an overrun loses.
constexpr std::int64_t kXrunFrames = 480;

class GenericCore;
GenericCore* g_generic = nullptr;

class GenericCore : public GenericLab {
 public:
  explicit GenericCore(const GenericLabOptions& o)
      : o_(o), dut_(Dut::Parse(o.dut, 48000)), rng_(o.seed) {
    ResetAhead();
    g_generic = this;
  }
  ~GenericCore() override {
    if (g_generic == this) g_generic = nullptr;
  }
  DigitalMixer& Mixer() { return mixer_; }

  // ---- GenericLab
  void SetDut(const std::string& text) override {
    dut_ = Dut::Parse(text, rate_);
    o_.dut = text;
    ResetAhead();
  }
  const std::string& DutText() const override { return o_.dut; }
  void SetNoise(double v) override { o_.noise = v; }
  void SetCable(bool connected) override { cable_ = connected; }
  void InjectXrun() override { xrun_pending_ = true; }
  void Unplug() override {
    if (gone_) return;
    play_frozen_ = PlayNow();
    cap_frozen_ = CapturedFrames();
    gone_ = true;
  }
  int RoundTrip() const override { return o_.stream_latency + o_.converter_latency; }
  int ConverterLatency() const override { return o_.converter_latency; }
  double OutputVolts(double peak) const override {
    return peak * o_.output_full_scale * mixer_.PlaybackGain();
  }
  double InputFullScale() const override { return o_.input_full_scale; }
  std::int64_t Now() const override { return now_; }
  std::uint64_t Xruns() const override { return gaps_; }

  // ---- Clock
  void SleepMs(double ms) {
    spin_ = 0;
    if (!(ms > 0)) return;
    now_ms_ += ms;
    const double f = ms * rate_ / 1000.0 + frac_;
    const auto whole = static_cast<std::int64_t>(std::floor(f));
    frac_ = f - static_cast<double>(whole);
    Advance(whole);
  }
  double NowMs() const { return now_ms_; }

  // ---- Streams
  bool Gone() const { return gone_; }
  std::uint64_t Gaps() const { return gaps_; }
  bool OpenOutput(int rate) {
    if (gone_) return false;
    SetRate(rate);
    out_open_ = true;
    return true;
  }
  void CloseOutput() {
    StopPlayback();
    out_open_ = false;
  }
  bool OpenInput(int rate, int channels) {
    if (gone_ || channels < 1 || channels > 2) return false;
    const int need = channels == 2 ? std::max(o_.channels.capture_a, o_.channels.capture_b)
                                   : o_.channels.capture_a;
    if (need < 1 || need > o_.capture_channels) return false;
    StopCapture();
    SetRate(rate);
    channels_ = channels;
    in_open_ = true;
    return true;
  }
  void CloseInput() {
    StopCapture();
    in_open_ = false;
  }
  int Channels() const { return in_open_ ? channels_ : 0; }
  int StreamRate() const { return out_open_ || in_open_ ? rate_ : 0; }
  void StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) {
    if (!out_open_ || gone_ || n == 0) return;
    play_ = s, play_n_ = n, play_loops_ = loops, tp_ = now_;
    playing_ = true;
    spin_ = 0;
  }
  void StopPlayback() {
    playing_ = false;
    play_ = nullptr;
  }
  void StartCapture(std::int16_t* buffer, std::size_t ring, std::uint64_t total) {
    if (!in_open_ || gone_ || ring == 0) return;
    cap_ = buffer, ring_ = ring, total_ = static_cast<std::int64_t>(total), tc_ = now_;
    dropped_ = 0, drop_until_ = 0, cap_seen_ = 0;
    capturing_ = true;
    spin_ = 0;
  }
  void StopCapture() {
    if (capturing_) cap_last_ = CapturedFrames();
    capturing_ = false;
    cap_ = nullptr;
  }
  std::int64_t PlayPosition() {
    Spin();
    if (gone_) return play_frozen_;
    return PlayNow();
  }
  std::int64_t CapturePosition() {
    Spin();
    if (gone_) return cap_frozen_;
    if (!capturing_) return cap_last_;
    cap_seen_ = std::max(cap_seen_, CapturedFrames());
    return cap_seen_;
  }

 private:
  std::int64_t PlayNow() const {
    if (!playing_) return 0;
    std::int64_t k = now_ - tp_ - o_.stream_latency;
    const auto end = static_cast<std::int64_t>(play_n_) * play_loops_;
    if (play_loops_ != 0 && k > end) k = end;
    return k;
  }
  std::int64_t CapturedFrames() const {
    if (!capturing_) return cap_last_;
    const std::int64_t j = std::max<std::int64_t>(0, now_ - tc_ - dropped_);
    return total_ > 0 ? std::min(j, total_) : j;
  }
  void SetRate(int rate) {
    if (rate == rate_) return;
    rate_ = rate;
    dut_ = Dut::Parse(o_.dut, rate);
    ResetAhead();
  }
  void ResetAhead() { ahead_.assign(static_cast<std::size_t>(dut_.Latency()), 0.0); }
  void Spin() {
    if (++spin_ > kSpinReads) Advance(o_.poll_frames);
  }
  void Pace(std::int64_t frames) {
    if (!o_.paced) return;
    using Clock = std::chrono::steady_clock;
    const auto wall = Clock::now();
    const auto slack = std::chrono::milliseconds(20);
    if (due_ < wall - slack) due_ = wall - slack;
    due_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rate_));
    if (due_ > wall) std::this_thread::sleep_until(due_);
  }
  void Advance(std::int64_t frames) {
    if (frames <= 0) return;
    Pace(frames);
    if (o_.unplug_at > 0 && !gone_ && now_ + frames >= o_.unplug_at) {
      const std::int64_t before = std::max<std::int64_t>(0, o_.unplug_at - now_);
      o_.unplug_at = 0;  // once
      Advance(before);
      Unplug();
      frames -= before;
    }
    if (gone_ || (!playing_ && !capturing_)) {
      now_ += frames;
      dut_.Reset();
      ResetAhead();
      return;
    }
    while (frames > 0) {
      const std::int64_t m = std::min(frames, kBlock);
      Overruns(m);
      Generate(m);
      now_ += m;
      moved_ += m;
      frames -= m;
    }
  }
  // An overrun at the start of this block: the input frames of the next kXrunFrames are
  // lost to the capture.
  void Overruns(std::int64_t m) {
    bool xrun = xrun_pending_;
    if (o_.xrun_every > 0 && (moved_ + m) / o_.xrun_every != moved_ / o_.xrun_every) xrun = true;
    if (!xrun) return;
    xrun_pending_ = false;
    ++gaps_;
    if (!capturing_) return;
    dropped_ += kXrunFrames;
    drop_until_ = now_ + kXrunFrames;
  }
  std::int16_t Adc(double v) const {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
  }
  void Generate(std::int64_t m) {
    const auto lead = static_cast<std::int64_t>(ahead_.size());
    dut_in_.assign(static_cast<std::size_t>(m), 0.0);
    const double og = o_.output_full_scale * mixer_.PlaybackGain() * std::numbers::sqrt2 / 32767.0;
    const bool carries = o_.channels.playback == 0 || (o_.channels.playback & 1u) != 0;
    if (playing_ && play_ && carries && cable_) {
      const auto n = static_cast<std::int64_t>(play_n_);
      const std::int64_t end =
          play_loops_ == 0 ? std::numeric_limits<std::int64_t>::max() : n * play_loops_;
      for (std::int64_t i = 0; i < m; ++i) {
        const std::int64_t k = now_ + lead + i - tp_ - RoundTrip();
        if (k >= 0 && k < end) dut_in_[static_cast<std::size_t>(i)] = play_[k % n] * og;
      }
    }
    ahead_.insert(ahead_.end(), dut_in_.begin(), dut_in_.end());
    out_.assign(ahead_.begin(), ahead_.begin() + m);
    ahead_.erase(ahead_.begin(), ahead_.begin() + m);
    dut_.Process(dut_in_.data(), dut_in_.size());
    if (!capturing_ || !cap_) return;
    const double ig = 32767.0 / (o_.input_full_scale * std::numbers::sqrt2);
    const int pick[2] = {o_.channels.capture_a - 1, o_.channels.capture_b - 1};
    for (std::int64_t i = 0; i < m; ++i) {
      const std::int64_t t = now_ + i;
      if (t < drop_until_) continue;
      const std::int64_t j = t - tc_ - dropped_;
      if (j < 0 || (total_ > 0 && j >= total_)) continue;
      // Input 1 hears the device under test, input 2 the output itself.
      double in[2] = {dut_in_[static_cast<std::size_t>(i)], out_[static_cast<std::size_t>(i)]};
      if (o_.noise > 0)
        for (double& v : in) v += o_.noise * normal_(rng_);
      std::int16_t* frame =
          cap_ + static_cast<std::size_t>(j % static_cast<std::int64_t>(ring_)) * channels_;
      for (int c = 0; c < channels_; ++c) frame[c] = Adc(in[pick[c] & 1] * ig);
    }
  }

  GenericLabOptions o_;
  Dut dut_;
  DigitalMixer mixer_;
  std::mt19937_64 rng_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  bool cable_ = true, gone_ = false, xrun_pending_ = false;
  std::uint64_t gaps_ = 0;

  std::int64_t now_ = 0, moved_ = 0;
  double now_ms_ = 0, frac_ = 0;
  int spin_ = 0;
  int rate_ = 48000;

  bool out_open_ = false, in_open_ = false, playing_ = false, capturing_ = false;
  int channels_ = 2;
  const std::int16_t* play_ = nullptr;
  std::size_t play_n_ = 0;
  std::uint32_t play_loops_ = 0;
  std::int64_t tp_ = 0;
  std::int16_t* cap_ = nullptr;
  std::size_t ring_ = 0;
  std::int64_t total_ = 0, tc_ = 0, cap_last_ = 0, cap_seen_ = 0;
  std::int64_t dropped_ = 0, drop_until_ = 0;
  std::int64_t play_frozen_ = 0, cap_frozen_ = 0;
  std::vector<double> out_, dut_in_, ahead_;
  std::chrono::steady_clock::time_point due_{};
};

class GenericMixer : public Mixer {
 public:
  explicit GenericMixer(std::shared_ptr<GenericCore> c) : c_(std::move(c)) {}
  bool Open() override { return c_->Mixer().Open(); }
  bool Present() const override { return c_->Mixer().Present(); }
  void SetVolume(MixerLine line, std::uint16_t l, std::uint16_t r) override {
    c_->Mixer().SetVolume(line, l, r);
  }
  void SetMute(MixerLine line, bool mute) override { c_->Mixer().SetMute(line, mute); }
  void SelectRecordSource(int) override {}

 private:
  std::shared_ptr<GenericCore> c_;
};

class GenericStreams : public AudioStreams {
 public:
  explicit GenericStreams(std::shared_ptr<GenericCore> c) : c_(std::move(c)) {}
  std::vector<std::string> CaptureDeviceNames() override { return Names(); }
  std::vector<std::string> PlaybackDeviceNames() override { return Names(); }
  void SelectDevices(int, int) override {}
  bool OpenOutput(int rate) override { return c_->OpenOutput(rate); }
  void CloseOutput() override { c_->CloseOutput(); }
  bool OpenInput(int rate, int channels) override { return c_->OpenInput(rate, channels); }
  void CloseInput() override { c_->CloseInput(); }
  int InputChannels() const override { return c_->Channels(); }
  int StreamRate() const override { return c_->StreamRate(); }
  void StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) override {
    c_->StartPlayback(s, n, loops);
  }
  void StopPlayback() override { c_->StopPlayback(); }
  void StartCapture(std::int16_t* b, std::size_t ring, std::uint64_t total) override {
    c_->StartCapture(b, ring, total);
  }
  void StopCapture() override { c_->StopCapture(); }
  std::int64_t PlaybackPosition() override { return c_->PlayPosition(); }
  std::int64_t CapturePosition() override { return c_->CapturePosition(); }
  std::uint64_t Gaps() const override { return c_->Gaps(); }
  bool Gone() const override { return c_->Gone(); }

 private:
  std::vector<std::string> Names() const {
    if (c_->Gone()) return {};
    return {kGenericLabDeviceName};
  }
  std::shared_ptr<GenericCore> c_;
};

class GenericClock : public Clock {
 public:
  explicit GenericClock(std::shared_ptr<GenericCore> c) : c_(std::move(c)) {}
  void SleepMs(double ms) override { c_->SleepMs(ms); }
  double NowMs() override { return c_->NowMs(); }

 private:
  std::shared_ptr<GenericCore> c_;
};

bool ParseFrames(const std::string& v, std::int64_t& out) {
  std::size_t used = 0;
  try {
    out = std::stoll(v, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == v.size() && out >= 0;
}

}  // namespace

bool ParseGenericInterface(const std::string& text, GenericLabOptions& options) {
  const auto colon = text.find(':');
  if (text.substr(0, colon) != "generic") return false;
  if (colon == std::string::npos) return true;
  std::stringstream list(text.substr(colon + 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    const auto eq = item.find('=');
    std::int64_t v = 0;
    if (eq == std::string::npos || !ParseFrames(item.substr(eq + 1), v)) return false;
    const std::string key = item.substr(0, eq);
    if (key == "xruns") {
      options.xrun_every = v;
    } else if (key == "unplug") {
      options.unplug_at = v;
    } else if (key == "latency" && v < 1 << 20) {
      options.stream_latency = static_cast<int>(v);
    } else if (key == "converter" && v < 1 << 20) {
      options.converter_latency = static_cast<int>(v);
    } else {
      return false;
    }
  }
  return true;
}

GenericLab* CurrentGenericLab() {
  return g_generic;
}

Backend MakeGenericLabBackend(const GenericLabOptions& options) {
  auto core = std::make_shared<GenericCore>(options);
  // No ports, no box, no parallel port: the no-hardware backend's devices, with the
  // interface's mixer, streams and clock.
  Backend b = MakeNoneBackend();
  b.name = "sim";
  b.mixer = std::make_unique<GenericMixer>(core);
  b.streams = std::make_unique<GenericStreams>(core);
  b.clock = std::make_unique<GenericClock>(core);
  b.expects_box = false;
  return b;
}

}  // namespace vorn
