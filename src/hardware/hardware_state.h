#pragma once
// Everything the hardware layer keeps between calls, in one object: the devices of the
// backend, the run mode, the board (gains, range, level), the acquisition state with the
// signal buffers, the box's images and the serial settings. A HardwareSession owns one and
// makes it the state in force for its lifetime; before any session (and after the last
// one) an idle state with the no-hardware backend is in force.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"

namespace vorn {

// What the acquisition operations remember between calls.
struct AudioState {
  bool present = false;  // AudioPresent
  std::string board_name = kBoardName;
  int input_channels = 2;
  int input_rate = 48000;
  bool input_open = false;
  // Continuous capture.
  bool cont_running = false;
  std::int64_t cont_half_frames = 0;
  std::uint64_t cont_gaps = 0;  // the streams' gap count when last looked at
  // The last position read and when it last moved (hardware clock, ms): a capture that
  // stands still for longer than a bound has stopped delivering.
  std::int64_t cont_position = 0;
  double cont_moved_ms = 0;
  SignalBuffers signals;
  // What the devices are reading or writing right now, so that a buffer is never freed
  // under a running stream.
  const std::int16_t* looping = nullptr;
  const std::int16_t* cont_buffer = nullptr;
  // A generic interface: its level calibration loaded, and the round trip beyond what the
  // stream positions show.
  bool levels_calibrated = false;
  int converter_latency = 0;
};

struct HardwareState {
  HardwareState();  // the no-hardware backend, default tables
  HardwareState(const HardwareState&) = delete;
  HardwareState& operator=(const HardwareState&) = delete;

  // NoHardware: read by the streams' I/O thread as well.
  std::atomic<bool> no_hardware{false};
  BoardState board;
  AudioState audio;
  BoxState box;
  SerialSettings serial;
  std::array<std::string, 4> serial_devices;
  // Parallel port: the LPT number open on the backend (0 none) and LptOutput.
  int lpt_opened = 0;
  std::uint8_t lpt_output = 0;
  // Last member: its devices go first, before the buffers above that they may be using.
  Backend backend;
};

// The state in force (never null).
HardwareState& CurrentHardware();

// Stops every stream and closes the audio devices of the state in force (never waits).
void CloseStreams();
// CloseStreams, then the box's serial port.
void CloseDevices();

}  // namespace vorn
