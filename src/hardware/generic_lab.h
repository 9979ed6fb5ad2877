#pragma once
// The virtual lab's ordinary audio interface: what a USB or PCIe interface offers instead of
// the measurement board. No box, no board registers, no parallel port; a digital output
// attenuator; converters whose gains the program does not know until it is calibrated;
// a round trip far longer than the board's, most of which the stream positions do not
// show (converters and transport); and, on demand, overruns and a device that goes away.
//
// Wiring: output channel 1 (when it carries the signal) drives the device under test,
// whose output reaches input 1; output channel 1 also reaches input 2 directly. With the
// cable out, both inputs hear only their noise.
// Time moves only when the program waits or keeps polling positions, as in the board's lab.

#include <cstdint>
#include <string>

#include "hardware/backend.h"

namespace vorn {

inline constexpr const char* kGenericLabDeviceName = "USB Audio Interface (virtual lab)";

struct GenericLabOptions {
  std::string dut = "wire";
  double noise = 0;  // volts rms at each input
  std::uint64_t seed = 1;
  // Frames between the playback position and the converter: what the positions show.
  int stream_latency = 1024;
  // Frames of the round trip the positions do not show (converters, transport).
  int converter_latency = 1187;
  // Rms volts of a full-scale sine at the output with the attenuator at 0 dB, and the rms
  // volts of a sine that fills the input's range.
  double output_full_scale = 1.7371;
  double input_full_scale = 2.1834;
  // An overrun every this many frames while the streams move (0: none), and the frame at
  // which the device is unplugged (0: never).
  std::int64_t xrun_every = 0;
  std::int64_t unplug_at = 0;
  int capture_channels = 2;   // inputs of the interface
  int playback_channels = 2;  // outputs
  ChannelMap channels;        // how the program uses them
  int poll_frames = 4;
  bool paced = false;
};

// Reads "generic[:key=value,...]" (keys: xruns, unplug, latency, converter; frames) into
// `options`; false for another interface name or a bad key or value.
bool ParseGenericInterface(const std::string& text, GenericLabOptions& options);

class GenericLab {
 public:
  virtual ~GenericLab() = default;
  virtual void SetDut(const std::string& text) = 0;
  virtual const std::string& DutText() const = 0;
  virtual void SetNoise(double volts_rms) = 0;
  // The loop cable from the output to the inputs.
  virtual void SetCable(bool connected) = 0;
  // One overrun at the next frames that move while a stream runs.
  virtual void InjectXrun() = 0;
  // The device goes away now: nothing more arrives and it cannot be opened again.
  virtual void Unplug() = 0;
  // Frames from a sample's playback position to its arrival in the capture, when both
  // streams start together: the stream latency plus the converters'.
  virtual int RoundTrip() const = 0;
  virtual int ConverterLatency() const = 0;
  // Rms volts at the output of a sine of `peak` (fraction of full scale) as the
  // attenuator stands now: what a voltmeter reads.
  virtual double OutputVolts(double peak) const = 0;
  // Rms volts of a sine that fills the input's range.
  virtual double InputFullScale() const = 0;
  // Simulated time in frames.
  virtual std::int64_t Now() const = 0;
  virtual std::uint64_t Xruns() const = 0;
};

// The generic lab behind the installed backend, or null.
GenericLab* CurrentGenericLab();

}  // namespace vorn
