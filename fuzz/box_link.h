#pragma once
// A serial link whose box replies come from a script of bytes, and the fixed sequence of
// box operations the host runs over it (presence test, reset with the memory read,
// status, temperature, the watch and every switch). The fuzz harness feeds the script from
// its input; the seed maker records a script from the virtual lab's box firmware.
//
// Script: for each byte the host sends, one control byte c whose low two bits are the
// number of reply bytes that follow it (0 ... 3). An exhausted script is a silent box.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "hardware/backend.h"
#include "hardware/box.h"

namespace vorn::fuzz {

class ScriptedLink : public SerialLink {
 public:
  // Returns the replies to one sent byte; the default reads them from the script.
  using Replier = std::function<std::vector<std::uint8_t>(std::uint8_t sent)>;

  explicit ScriptedLink(std::span<const std::uint8_t> script) : script_(script) {}
  void SetReplier(Replier r) { replier_ = std::move(r); }
  // The script that reproduces every reply so far (recording with a replier).
  const std::vector<std::uint8_t>& Recorded() const { return recorded_; }

  int Open(const std::string&, const SerialSettings&) override {
    open_ = true;
    return 0;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void SendByte(std::uint8_t b) override {
    std::vector<std::uint8_t> replies;
    if (replier_) {
      replies = replier_(b);
    } else if (pos_ < script_.size()) {
      const std::size_t count = script_[pos_++] & 3u;
      for (std::size_t i = 0; i < count && pos_ < script_.size(); ++i)
        replies.push_back(script_[pos_++]);
    }
    recorded_.push_back(static_cast<std::uint8_t>(replies.size()));
    recorded_.insert(recorded_.end(), replies.begin(), replies.end());
    pending_.insert(pending_.end(), replies.begin(), replies.end());
  }
  int ReceiveByte() override {
    if (pending_.empty()) return -1;
    const int v = pending_.front();
    pending_.pop_front();
    return v;
  }

 private:
  std::span<const std::uint8_t> script_;
  std::size_t pos_ = 0;
  bool open_ = false;
  Replier replier_;
  std::deque<std::uint8_t> pending_;
  std::vector<std::uint8_t> recorded_;
};

// Waits return at once.
class InstantClock : public Clock {
 public:
  void SleepMs(double ms) override { now_ += ms; }
  double NowMs() override { return now_; }

 private:
  double now_ = 0;
};

// Every host operation on the box, in the order a session uses them.
inline void RunBoxSession() {
  Box() = BoxState{};
  SerialSettings settings;
  OpenBoxPort(settings);
  BoxHandshake();
  BoxReset();
  BoxStatus();
  BoxTemperature();
  BoxPing();
  SetStageP(true);
  SetStageQ(true);
  SetStageR(true);
  SetOutputPad(false);
  SetPhantomSwitch(true);
  SetLoops(true, false);
  BoxReadMemory(3);
  BoxWatch watch;
  for (int i = 0; i < 5; ++i) watch.Tick();
  CloseBoxPort();
}

}  // namespace vorn::fuzz
