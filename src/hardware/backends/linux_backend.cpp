// The real machine: ALSA streams on the device that acts as the board, the box on a
// terminal device, the board's registers through /dev/port and its mixer controls. A
// generic audio interface standing in for the board has no registers and no box: nothing
// is written to any I/O port, the system's mixer is left alone, and the output attenuator
// is applied to the samples instead.

#include <fcntl.h>
#include <unistd.h>

#include "hardware/audio.h"
#include "hardware/backends/alsa_board_mixer.h"
#include "hardware/backends/alsa_streams.h"
#include "hardware/backends/backends.h"
#include "hardware/backends/digital_mixer.h"
#include "hardware/backends/ppdev_port.h"
#include "hardware/backends/termios_link.h"

namespace vorn {

namespace {

class DevPort : public PortIo {
 public:
  DevPort() : fd_(::open("/dev/port", O_RDWR | O_CLOEXEC)) {}
  ~DevPort() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Present() const override { return fd_ >= 0; }
  std::uint8_t PortRead(std::uint16_t port) override {
    std::uint8_t v = 0;
    if (fd_ >= 0 && ::pread(fd_, &v, 1, port) != 1) v = 0;
    return v;
  }
  void PortWrite(std::uint16_t port, std::uint8_t value) override {
    if (fd_ >= 0 && ::pwrite(fd_, &value, 1, port) != 1) {
      // a refused write has no effect, like a driver that did not open
    }
  }

 private:
  int fd_;
};

class NoPorts : public PortIo {
 public:
  bool Present() const override { return false; }
  std::uint8_t PortRead(std::uint16_t) override { return 0; }
  void PortWrite(std::uint16_t, std::uint8_t) override {}
};

}  // namespace

Backend MakeLinuxBackend(const std::string& device, const ChannelMap& channels) {
  const bool board = device.empty() || device.find(kBoardName) != std::string::npos;
  Backend b;
  b.name = "linux";
  if (board) {
    b.ports = std::make_unique<DevPort>();
  } else {
    b.ports = std::make_unique<NoPorts>();
  }
  const std::string name = device.empty() ? std::string(kBoardName) : device;
  if (board) {
    // The board's own mixer sets its gains; the samples go out as they are.
    b.mixer = std::make_unique<AlsaBoardMixer>(name);
    b.streams = std::make_unique<AlsaStreams>(name, [] { return 1.0; });
  } else {
    auto mixer = std::make_unique<DigitalMixer>();
    DigitalMixer* m = mixer.get();
    b.mixer = std::move(mixer);
    b.streams = std::make_unique<AlsaStreams>(
        name, [m] { return m->PlaybackGain(); }, channels);
  }
  b.serial = std::make_unique<TermiosLink>();
  b.clock = std::make_unique<RealClock>();
  b.parallel = std::make_unique<PpdevPort>();
  b.serial_path = SerialDevicePath;
  b.expects_box = board;
  return b;
}

}  // namespace vorn
