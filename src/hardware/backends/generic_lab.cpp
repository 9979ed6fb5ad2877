// The virtual lab's generic audio interface (generic_lab.h). Its clock and streams are the
// lab's paced streams (paced_stream.h), as the board's are. An overrun drops input frames,
// so the capture's samples on either side of it do not belong together, exactly what a
// real interface does; the stream's gap count says that it happened.

#include <algorithm>
#include <numbers>
#include <sstream>

#include "hardware/backends/backends.h"
#include "hardware/backends/digital_mixer.h"
#include "hardware/backends/paced_stream.h"
#include "hardware/generic_lab.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr std::int64_t kBlock = 4096;
// Input frames an overrun loses.
constexpr std::int64_t kXrunFrames = 480;

class GenericCore;
GenericCore* g_generic = nullptr;

PacedStream::Options StreamOptions(const GenericLabOptions& o) {
  auto s = PacedStream::Options::Of(o, kGenericLabDeviceName, kBlock);
  s.latency = o.stream_latency;
  s.hidden_latency = o.converter_latency;
  return s;
}

class GenericCore : public GenericLab, public PacedStream {
 public:
  explicit GenericCore(const GenericLabOptions& o) : PacedStream(StreamOptions(o)), o_(o) {
    g_generic = this;
  }
  ~GenericCore() override {
    if (g_generic == this) g_generic = nullptr;
  }
  DigitalMixer& Mixer() { return mixer_; }

  // ---- GenericLab
  void SetDut(const std::string& text) override { ChangeDut(text); }
  const std::string& DutText() const override { return DutName(); }
  void SetNoise(double v) override { ChangeNoise(v); }
  void SetCable(bool connected) override { cable_ = connected; }
  void InjectXrun() override { xrun_pending_ = true; }
  void Unplug() override { Vanish(); }
  int RoundTrip() const override { return o_.stream_latency + o_.converter_latency; }
  int ConverterLatency() const override { return o_.converter_latency; }
  double OutputVolts(double peak) const override {
    return peak * o_.output_full_scale * mixer_.PlaybackGain();
  }
  double InputFullScale() const override { return o_.input_full_scale; }
  std::int64_t Now() const override { return Frames(); }
  std::uint64_t Xruns() const override { return Gaps(); }

  // ---- Streams: a capture needs the inputs the channel map names.
  bool OpenInput(int rate, int channels) override {
    const int need = channels == 2 ? std::max(o_.channels.capture_a, o_.channels.capture_b)
                                   : o_.channels.capture_a;
    if (need < 1 || need > o_.capture_channels) return false;
    return PacedStream::OpenInput(rate, channels);
  }

 private:
  // Output channel 1, when it carries the signal and the cable is in, drives the device
  // under test.
  double OutputVoltsPerCount() const override {
    const bool carries = o_.channels.playback == 0 || (o_.channels.playback & 1u) != 0;
    if (!carries || !cable_) return 0.0;
    return o_.output_full_scale * mixer_.PlaybackGain() * std::numbers::sqrt2 / 32767.0;
  }
  // Input 1 hears the device under test, input 2 the output itself; the program's channels
  // read the inputs its channel map names.
  InputWiring Wiring() const override {
    InputWiring w;
    w.counts_per_volt = 32767.0 / (o_.input_full_scale * std::numbers::sqrt2);
    w.source[0] = (o_.channels.capture_a - 1) & 1;
    w.source[1] = (o_.channels.capture_b - 1) & 1;
    return w;
  }
  // The device goes away at its unplug frame, in the middle of a move if need be.
  void Move(std::int64_t frames) override {
    if (o_.unplug_at > 0 && !Gone() && Frames() + frames >= o_.unplug_at) {
      const std::int64_t before = std::max<std::int64_t>(0, o_.unplug_at - Frames());
      o_.unplug_at = 0;  // once
      MoveStreams(before);
      Vanish();
      frames -= before;
    }
    MoveStreams(frames);
  }
  // An overrun at the start of this block: the input frames of the next kXrunFrames are
  // lost to the capture.
  void BlockStarts(std::int64_t m) override {
    bool xrun = xrun_pending_;
    if (o_.xrun_every > 0 && (moved_ + m) / o_.xrun_every != moved_ / o_.xrun_every) xrun = true;
    moved_ += m;
    if (!xrun) return;
    xrun_pending_ = false;
    Overrun(kXrunFrames);
  }

  GenericLabOptions o_;
  DigitalMixer mixer_;
  bool cable_ = true, xrun_pending_ = false;
  std::int64_t moved_ = 0;  // frames moved while a stream ran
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
  b.streams = MakeLabStreams(core);
  b.clock = MakeLabClock(core);
  b.expects_box = false;
  return b;
}

}  // namespace vorn
