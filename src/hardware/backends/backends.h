#pragma once
// Constructors of the three backends and the real-time clock they share.

#include <string>

#include "hardware/backend.h"

namespace vorn {

// No hardware: no ports, no mixer, no audio devices, a serial link that never opens.
Backend MakeNoneBackend();
// ALSA streams on `device` (empty: the board's own name), termios, /dev/port. `channels`
// maps a generic interface's channels (the board's own device ignores it).
Backend MakeLinuxBackend(const std::string& device, const ChannelMap& channels = {});
// The virtual lab's generic audio interface (see generic_lab.h).
struct GenericLabOptions;
Backend MakeGenericLabBackend(const GenericLabOptions& options);

// Waits in real time (monotonic clock).
class RealClock : public Clock {
 public:
  void SleepMs(double ms) override;
  double NowMs() override;
};

}  // namespace vorn
