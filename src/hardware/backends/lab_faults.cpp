/*
 * Injects simulated faults into the virtual lab's audio streams and its serial link to the box. A
 * fault is parsed from text ("kind" or "kind:after=FRAMES") into one shared LabFaultState, which
 * FaultStreams and FaultSerial both read while forwarding to the wrapped objects. SetLabFault
 * rewrites that state in place through a weak global pointer, so wrappers made earlier see the new
 * fault. A fault fires once the frames captured across transfers reach `after`, and this is
 * detected lazily inside CapturePosition, unless `after` is 0. Once fired, audio faults freeze
 * positions, hide the device or raise the gap count, and box faults corrupt, drop or delay serial
 * bytes.
 */
#include "hardware/backends/lab_faults.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <utility>

namespace vorn {

struct LabFaultState {
  LabFault fault;
  // Rolled up from transfer at each StartCapture, so `after` counts across several transfers.
  std::int64_t captured_before = 0;  // frames of the finished transfers since the fault was set
  // The highest capture position read before the fault fired.
  std::int64_t transfer = 0;         // frames of the current transfer seen so far
  bool fired = false;
  std::int64_t capture_stop = 0;   // where the current transfer's capture stands still
  std::int64_t play_stop = 0;      // where the playback stands still (stall, unplug)
  std::uint64_t overruns = 0;      // overruns the capture has fallen into (overrun)
  // Starting at -1 makes the first look after firing count one overrun; after that every look at a
  // moved position counts another.
  std::int64_t overrun_seen = -1;  // the capture position at the last look (overrun)
};

namespace {

// Weak, so the state dies with the lab's wrappers and SetLabFault can tell that no lab runs.
std::weak_ptr<LabFaultState> g_state;

struct KindName {
  const char* name;
  LabFaultKind kind;
};
constexpr KindName kKinds[] = {
    {"stall", LabFaultKind::Stall},
    {"short", LabFaultKind::Short},
    {"overrun", LabFaultKind::Overrun},
    {"unplug", LabFaultKind::Unplug},
    {"box-garbage", LabFaultKind::BoxGarbage},
    {"box-silent", LabFaultKind::BoxSilent},
    {"box-late", LabFaultKind::BoxLate},
};

// The four stream faults; the other kinds act only on the serial link.
bool IsAudio(LabFaultKind k) {
  return k == LabFaultKind::Stall || k == LabFaultKind::Short || k == LabFaultKind::Overrun ||
         k == LabFaultKind::Unplug;
}
bool StopsPlayback(LabFaultKind k) {
  return k == LabFaultKind::Stall || k == LabFaultKind::Unplug;
}

class FaultStreams : public AudioStreams {
 public:
  FaultStreams(std::unique_ptr<AudioStreams> inner, std::shared_ptr<LabFaultState> st)
      : in_(std::move(inner)), st_(std::move(st)) {}

  std::vector<std::string> CaptureDeviceNames() override {
    return Gone() ? std::vector<std::string>{} : in_->CaptureDeviceNames();
  }
  std::vector<std::string> PlaybackDeviceNames() override {
    return Gone() ? std::vector<std::string>{} : in_->PlaybackDeviceNames();
  }
  void SelectDevices(int capture, int playback) override { in_->SelectDevices(capture, playback); }
  bool OpenOutput(int rate) override { return !Gone() && in_->OpenOutput(rate); }
  void CloseOutput() override { in_->CloseOutput(); }
  bool OpenInput(int rate, int channels) override {
    return !Gone() && in_->OpenInput(rate, channels);
  }
  void CloseInput() override { in_->CloseInput(); }
  int InputChannels() const override { return in_->InputChannels(); }
  int StreamRate() const override { return in_->StreamRate(); }
  // After a fired stall or unplug, a new playback's stop point drops to 0, so its reported
  // position never gets past 0.
  void StartPlayback(const std::int16_t* samples, std::size_t n, std::uint32_t loops) override {
    in_->StartPlayback(samples, n, loops);
    if (Fired() && StopsPlayback(st_->fault.kind)) st_->play_stop = 0;
  }
  void StopPlayback() override { in_->StopPlayback(); }
  void EditPlayback(const std::function<void()>& edit) override { in_->EditPlayback(edit); }
  // Resetting capture_stop means that, once a stall or short has fired, every later transfer
  // appears stuck at position 0.
  void StartCapture(std::int16_t* buffer, std::size_t ring_frames,
                    std::uint64_t total_frames) override {
    st_->captured_before += st_->transfer;
    st_->transfer = 0;
    st_->capture_stop = 0;
    in_->StartCapture(buffer, ring_frames, total_frames);
    // A gone device delivers nothing more until the fault is cleared.
    if (Gone()) in_->StopCapture();
  }
  void StopCapture() override { in_->StopCapture(); }
  // Freezes playback at the position it had when the fault fired.
  std::int64_t PlaybackPosition() override {
    const std::int64_t p = in_->PlaybackPosition();
    if (Fired() && StopsPlayback(st_->fault.kind)) return std::min(p, st_->play_stop);
    return p;
  }
  // Example: with after = 1000 and a first transfer that reached 600, the second transfer fires at
  // any look at p >= 400 and its capture_stop is 1000 - 600 = 400. A later look at 450 still
  // returns 400.
  std::int64_t CapturePosition() override {
    const std::int64_t p = in_->CapturePosition();
    const LabFaultKind kind = st_->fault.kind;
    if (kind == LabFaultKind::None) return p;
    if (!st_->fired) {
      st_->transfer = std::max(st_->transfer, p);
      if (st_->captured_before + p < st_->fault.after) return p;
      st_->fired = true;
      st_->capture_stop = std::max<std::int64_t>(0, st_->fault.after - st_->captured_before);
      st_->play_stop = in_->PlaybackPosition();
      // Unplug stops the underlying capture at once, not just its reported position.
      if (kind == LabFaultKind::Unplug) in_->StopCapture();
    }
    if (kind == LabFaultKind::Overrun) {
      // Frames were lost again since the last look: the stream recovers and runs on.
      if (p != st_->overrun_seen) ++st_->overruns;
      st_->overrun_seen = p;
      return p;
    }
    // Box faults leave the capture position alone; stall, short and unplug hold it at
    // capture_stop.
    return IsAudio(kind) ? std::min(p, st_->capture_stop) : p;
  }
  // Overruns add to the wrapped stream's own gaps, and SetLabFault carries them over so the sum
  // never falls.
  std::uint64_t Gaps() const override { return in_->Gaps() + st_->overruns; }

 private:
  bool Fired() const { return st_->fired && IsAudio(st_->fault.kind); }
  bool Gone() const { return st_->fired && st_->fault.kind == LabFaultKind::Unplug; }

  std::unique_ptr<AudioStreams> in_;
  std::shared_ptr<LabFaultState> st_;
};

class FaultSerial : public SerialLink {
 public:
  FaultSerial(std::unique_ptr<SerialLink> inner, std::shared_ptr<LabFaultState> st,
              std::function<void(double)> sleep_ms)
      : in_(std::move(inner)), st_(std::move(st)), sleep_(std::move(sleep_ms)) {}

  // Clears the late replies, so a reopened link does not hand out bytes meant for an earlier
  // session.
  int Open(const std::string& path, const SerialSettings& s) override {
    late_.clear();
    return in_->Open(path, s);
  }
  void Close() override { in_->Close(); }
  bool IsOpen() const override { return in_->IsOpen(); }
  // A silent box never sees the bytes sent to it.
  void SendByte(std::uint8_t b) override {
    if (Kind() != LabFaultKind::BoxSilent) in_->SendByte(b);
  }
  int ReceiveByte() override {
    switch (Kind()) {
      case LabFaultKind::BoxSilent:
        // Takes the time of a timed-out read before reporting that nothing came.
        sleep_(100.0);
        return -1;
      case LabFaultKind::BoxGarbage: {
        const int r = in_->ReceiveByte();
        // Each real byte is flipped by a fixed mask, while -1 (no byte) passes through unchanged.
        return r < 0 ? r : (r ^ 0x5A);
      }
      case LabFaultKind::BoxLate: {
        // The reply to this read is on its way but arrives after the time-out; the read
        // takes what came late for the one before.
        const int r = in_->ReceiveByte();
        if (r >= 0) late_.push_back(r);
        // Trace: read 1 receives A, queues it, sleeps and returns -1; read 2 receives B and
        // returns A, leaving B queued. From then on each read returns the reply to the read before
        // it.
        if (late_.size() < 2) {
          if (r >= 0) sleep_(100.0);
          return -1;
        }
        const int v = late_.front();
        late_.pop_front();
        return v;
      }
      default:
        return in_->ReceiveByte();
    }
  }

 private:
  // Unfired faults and audio faults read as None, so the link passes everything through unchanged.
  LabFaultKind Kind() const {
    const LabFaultKind k = st_->fault.kind;
    return st_->fired && !IsAudio(k) ? k : LabFaultKind::None;
  }

  std::unique_ptr<SerialLink> in_;
  std::shared_ptr<LabFaultState> st_;
  std::function<void(double)> sleep_;
  std::deque<int> late_;
};

}  // namespace

// Empty text means no fault. Otherwise the name must match kKinds exactly, and the only parameter
// is "after=" followed by a non-negative whole number that stoll must consume to the end, e.g.
// "stall:after=48000"; "after=12x" is rejected.
LabFault ParseLabFault(const std::string& text) {
  LabFault f;
  if (text.empty()) return f;
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const auto* k = std::find_if(std::begin(kKinds), std::end(kKinds),
                               [&](const KindName& n) { return name == n.name; });
  if (k == std::end(kKinds))
    throw std::invalid_argument("Unknown lab fault \"" + name +
                                "\"; use stall, short, overrun, unplug, box-garbage, "
                                "box-silent or box-late.");
  f.kind = k->kind;
  if (colon == std::string::npos) return f;
  const std::string param = text.substr(colon + 1);
  const std::string key = "after=";
  std::size_t used = 0;
  long long v = -1;
  if (param.compare(0, key.size(), key) == 0) {
    try {
      v = std::stoll(param.substr(key.size()), &used);
    } catch (const std::exception&) {
      v = -1;
    }
  }
  if (v < 0 || used == 0 || key.size() + used != param.size())
    throw std::invalid_argument("Lab fault \"" + text + "\": the only parameter is after=FRAMES.");
  f.after = v;
  return f;
}

// A fault with after = 0 fires at once; the new state replaces any earlier one as the one
// SetLabFault reaches.
std::shared_ptr<LabFaultState> MakeLabFaultState(const LabFault& fault) {
  auto st = std::make_shared<LabFaultState>();
  st->fault = fault;
  st->fired = fault.kind != LabFaultKind::None && fault.after == 0;
  g_state = st;
  return st;
}

std::unique_ptr<AudioStreams> FaultyStreams(std::unique_ptr<AudioStreams> inner,
                                            std::shared_ptr<LabFaultState> state) {
  return std::make_unique<FaultStreams>(std::move(inner), std::move(state));
}

std::unique_ptr<SerialLink> FaultySerial(std::unique_ptr<SerialLink> inner,
                                         std::shared_ptr<LabFaultState> state,
                                         std::function<void(double)> sleep_ms) {
  return std::make_unique<FaultSerial>(std::move(inner), std::move(state), std::move(sleep_ms));
}

// The text is parsed before anything changes, so invalid text throws and leaves the running fault
// untouched. Every other counter restarts, so the new fault counts its frames afresh.
void SetLabFault(const std::string& text) {
  const LabFault f = ParseLabFault(text);
  const std::shared_ptr<LabFaultState> st = g_state.lock();
  if (!st) throw std::logic_error("No virtual lab runs.");
  // The streams' count of gaps only grows, whatever fault comes next.
  const std::uint64_t overruns = st->overruns;
  *st = LabFaultState{};
  st->overruns = overruns;
  st->fault = f;
  st->fired = f.kind != LabFaultKind::None && f.after == 0;
}

}  // namespace vorn
