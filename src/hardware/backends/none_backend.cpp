/*
 * A backend with no hardware behind it. Its ports are absent and read 0, its mixer is absent and
 * never opens, and its streams list no devices, open nothing and report position 0. Its serial
 * link stays closed. Only the clock is a working `RealClock`, so waits still take real time.
 */
#include "hardware/backends/backends.h"

namespace vorn {

namespace {

class NoPorts : public PortIo {
 public:
  bool Present() const override { return false; }
  std::uint8_t PortRead(std::uint16_t) override { return 0; }
  void PortWrite(std::uint16_t, std::uint8_t) override {}
};

class NoMixer : public Mixer {
 public:
  // Opening always fails, so callers see the mixer as unavailable rather than silently ignoring
  // their settings.
  bool Open() override { return false; }
  bool Present() const override { return false; }
  void SetVolume(MixerLine, std::uint16_t, std::uint16_t) override {}
  void SetMute(MixerLine, bool) override {}
  void SelectRecordSource(int) override {}
};

class NoStreams : public AudioStreams {
 public:
  std::vector<std::string> CaptureDeviceNames() override { return {}; }
  std::vector<std::string> PlaybackDeviceNames() override { return {}; }
  void SelectDevices(int, int) override {}
  bool OpenOutput(int) override { return false; }
  void CloseOutput() override {}
  bool OpenInput(int, int) override { return false; }
  void CloseInput() override {}
  int InputChannels() const override { return 0; }
  int StreamRate() const override { return 0; }
  void StartPlayback(const std::int16_t*, std::size_t, std::uint32_t) override {}
  void StopPlayback() override {}
  void StartCapture(std::int16_t*, std::size_t, std::uint64_t) override {}
  void StopCapture() override {}
  std::int64_t PlaybackPosition() override { return 0; }
  std::int64_t CapturePosition() override { return 0; }
};

class NoSerial : public SerialLink {
 public:
  // Open answers 2 for every path and settings and leaves the link closed; ReceiveByte then gives
  // -1 on every call.
  int Open(const std::string&, const SerialSettings&) override { return 2; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  void SendByte(std::uint8_t) override {}
  int ReceiveByte() override { return -1; }
};

}  // namespace

Backend MakeNoneBackend() {
  Backend b;
  b.name = "none";
  b.ports = std::make_unique<NoPorts>();
  b.mixer = std::make_unique<NoMixer>();
  b.streams = std::make_unique<NoStreams>();
  b.serial = std::make_unique<NoSerial>();
  b.clock = std::make_unique<RealClock>();
  // The box's device path is empty for any name asked about.
  b.serial_path = [](const std::string&) { return std::string(); };
  return b;
}

}  // namespace vorn
