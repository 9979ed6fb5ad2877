#pragma once
// The narrow device interfaces that the board, acquisition and box operations are written
// over, and the choice of the backend that provides them:
//   none  - no hardware: every device is absent, play-and-capture loops the signal back;
//   sim   - the virtual lab: a software board with a device under test between output and
//           input, a box firmware on a pseudo-terminal and one simulated sample clock;
//   linux - ALSA streams, termios serial port, /dev/port registers.
// Everything above this file is identical for the three.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn {

// A device that stopped delivering (a bounded wait ran out), or a stream that could not
// be started. Acquisition operations throw it instead of hanging.
class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Single-byte access to the board's I/O ports (codec index/data registers, parallel port).
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual bool Present() const = 0;
  virtual std::uint8_t PortRead(std::uint16_t port) = 0;
  virtual void PortWrite(std::uint16_t port, std::uint8_t value) = 0;
};

// The board mixer's lines. Volumes are 0 ... 65535 per channel.
enum class MixerLine {
  PlaybackMaster,  // playback destination: the output attenuator (65535 - 1024*step)
  PlaybackWave,    // playback source line of the wave stream
  RecordMaster,    // recording destination
  RecordSource,    // the selected recording source: the input gain stage
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  // Finds the board's own mixer; false when the board has none (nothing is ever written).
  virtual bool Open() = 0;
  virtual bool Present() const = 0;
  virtual void SetVolume(MixerLine line, std::uint16_t left, std::uint16_t right) = 0;
  // The line's boolean switch (mute) control.
  virtual void SetMute(MixerLine line, bool mute) = 0;
  // Recording selector: only source `index` selected.
  virtual void SelectRecordSource(int index) = 0;
};

// Playback (mono) and capture (mono or stereo, channel A first) streams on one sample
// clock. Positions are frames since the stream was started; the playback position counts
// frames that reached the converter, so capture - playback is the lag between the two.
//
// Threading rule. Every method is called from the GUI thread (the thread that owns the
// hardware session); none may be called from the streams' own I/O thread, and none calls
// back into the program. A backend may move samples on an I/O thread of its own (ALSA
// does; the virtual lab and the no-hardware backend move them on the caller's thread
// while it waits or polls). That thread touches only the stream's request fields, the
// sample memory handed over by StartPlayback and StartCapture, and the positions, all
// under the stream's lock or through atomics:
//   - the playing samples are read on the I/O thread until StopPlayback returns; the GUI
//     thread changes them only inside EditPlayback, which holds the stream's lock;
//   - the capture memory is written on the I/O thread until StopCapture returns; the GUI
//     thread reads it only after StopCapture, or (continuous capture) the half that the
//     capture position says is complete;
//   - PlaybackPosition and CapturePosition may be read at any time.
class AudioStreams {
 public:
  virtual ~AudioStreams() = default;
  virtual std::vector<std::string> CaptureDeviceNames() = 0;
  virtual std::vector<std::string> PlaybackDeviceNames() = 0;
  // Selects the devices by index in the lists above (-1: none).
  virtual void SelectDevices(int capture, int playback) = 0;

  virtual bool OpenOutput(int rate) = 0;
  virtual void CloseOutput() = 0;
  virtual bool OpenInput(int rate, int channels) = 0;
  virtual void CloseInput() = 0;
  virtual int InputChannels() const = 0;
  virtual int StreamRate() const = 0;  // the rate the streams run at (0 when closed)

  // Plays `n` samples of `samples` `loops` times (0 = endlessly). The samples are read
  // while they play: changing them in place changes what is heard on the next pass.
  // The memory must stay valid until StopPlayback.
  virtual void StartPlayback(const std::int16_t* samples, std::size_t n, std::uint32_t loops) = 0;
  virtual void StopPlayback() = 0;
  // Runs `edit`, which rewrites the samples handed to StartPlayback in place, while the
  // stream cannot read them (under the stream's lock). Streams that read the samples only
  // on the caller's thread run it directly.
  virtual void EditPlayback(const std::function<void()>& edit) { edit(); }
  // Captures into a ring of `ring_frames` frames (each lap overwrites the previous) until
  // `total_frames` frames were recorded (0 = endlessly).
  virtual void StartCapture(std::int16_t* buffer, std::size_t ring_frames,
                            std::uint64_t total_frames) = 0;
  virtual void StopCapture() = 0;
  virtual std::int64_t PlaybackPosition() = 0;
  virtual std::int64_t CapturePosition() = 0;
  // Interruptions of the streams since they were created: an overrun or underrun (or a
  // suspend) after which the samples on either side of it do not belong together. A
  // measurement that saw one is repeated or refused, never stitched.
  virtual std::uint64_t Gaps() const { return 0; }
  // True once the device has gone (unplugged, or failed for good): nothing more arrives.
  virtual bool Gone() const { return false; }
};

// Waits. In the virtual lab waiting advances the simulated clock instantly.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(double ms) = 0;
  // Milliseconds since an arbitrary origin, on the same time base as SleepMs.
  virtual double NowMs() = 0;
};

// Serial port settings of the box (24 bytes in the process settings).
struct SerialSettings {
  std::string port = "COM1";  // only the first four characters are used
  std::int32_t baud = 9600;
  std::int32_t byte_size = 8;
  std::int32_t parity = 0;     // 0 none, 1 odd, 2 even
  std::int32_t stop_bits = 0;  // 0 one, 2 two
};

// A byte link to the box.
class SerialLink {
 public:
  virtual ~SerialLink() = default;
  // 0 on success; 2 the port cannot be opened; 4 its settings cannot be applied; 8 its
  // time-outs cannot be set.
  virtual int Open(const std::string& device_path, const SerialSettings& settings) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void SendByte(std::uint8_t b) = 0;
  // One byte, or -1 when nothing arrived within the read time-out (100 ms).
  virtual int ReceiveByte() = 0;
};

// The parallel printer port of the accessories (switch box, turntable, TTL lines): its
// data register and its status register, whose bits 3 ... 6 are the four inputs.
class ParallelPort {
 public:
  virtual ~ParallelPort() = default;
  // Opens LPT1 (1) or LPT2 (2); false when that port does not exist or cannot be used.
  virtual bool Open(int lpt) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void WriteData(std::uint8_t value) = 0;
  virtual std::uint8_t ReadData() = 0;
  virtual std::uint8_t ReadStatus() = 0;
};

// The device set of one backend.
struct Backend {
  std::string name;  // "none", "sim" or "linux"
  std::unique_ptr<PortIo> ports;
  std::unique_ptr<Mixer> mixer;
  std::unique_ptr<AudioStreams> streams;
  std::unique_ptr<SerialLink> serial;
  std::unique_ptr<Clock> clock;
  // The parallel port (null: the backend has none).
  std::unique_ptr<ParallelPort> parallel;
  // The device path of a serial port name ("COM1" ...).
  std::function<std::string(const std::string& port_name)> serial_path;
  // False when a generic audio interface stands in for the board: there is no box to
  // probe, so the presence test counts only the audio device.
  bool expects_box = true;
};

// The device path of "COM1" ... "COM4": $VORN_COM1 ... when set, else the path the
// settings give (HardwareOptions::serial_devices), else /dev/ttyS0 ... /dev/ttyS3.
std::string SerialDevicePath(const std::string& port_name);
// The serial settings of the box in force (set by the session, used by the presence test).
SerialSettings& BoxPortSettings();

// Which channels of an ordinary audio interface carry the board's signals.
struct ChannelMap {
  int capture_a = 1;           // capture channel read as CH A (1-based)
  int capture_b = 2;           // capture channel read as CH B
  std::uint32_t playback = 0;  // playback channels that carry the signal (bit i = channel
                               // i + 1); 0 = every channel
};

struct HardwareOptions {
  // "none", "sim", "linux", or empty: $VORN_BACKEND, else linux when the board answers
  // the presence test, else none. The virtual lab runs only when named.
  std::string backend;
  // Virtual lab: the device under test, e.g. "wire", "lowpass1:fc=1000".
  std::string dut = "wire";
  // Virtual lab: white noise at the inputs, volts rms (0 for exact results).
  double noise = 20e-6;
  // Virtual lab: frames between the playback start and its first sample at the converter.
  int latency = 300;
  // Virtual lab: keep the pace of a real board (see VirtualLabOptions::paced).
  bool paced = false;
  // Virtual lab: a board with exactly its nominal gains (VirtualLabOptions::ideal_board).
  bool ideal_board = false;
  // Virtual lab: "board" (the measurement board and its box) or "generic" (an ordinary
  // audio interface: no box, no ports, gains of its own, a long latency).
  std::string lab_interface = "board";
  // Virtual lab: a fault its devices play, e.g. "stall" or "box-silent:after=0"
  // (backends/lab_faults.h); empty: $VORN_LAB_FAULT, else none.
  std::string lab_fault;
  // linux: the ALSA device that acts as the board ("" = the board's own name); the
  // channels of a generic interface.
  std::string alsa_device;
  ChannelMap channels;
  // Serial port of the box.
  SerialSettings serial;
  // Device paths of "COM1" ... "COM4" from the settings (empty: the default path).
  std::array<std::string, 4> serial_devices;
  // The saved input range, output level (dBu) and microphone power, applied at start.
  int input_range = 0;
  float output_level = 0.0f;
  bool mic_power = false;
};

struct HardwareState;

// The measurement hardware for as long as the object lives: it owns the devices and all
// the board, acquisition and box state, and makes them the state in force. Construction
// installs the backend, selects the default gain tables, runs the presence test and then
// the hardware part of the start-up (mixer, box reset, streams at 48000, the saved input
// range, output level and microphone power applied); the default tables are in force
// afterwards, so load the level calibration after it. Throws std::invalid_argument for an
// unknown backend name or DUT description (nothing is replaced then).
// Shutdown (also run by the destructor) is the closing order of the program: the streams
// close, the box - when it still answers the ping - is put back into its reset state,
// and the serial port closes; the state that was in force before comes back when the
// session ends. One session is in force at a time; GUI thread only.
class HardwareSession {
 public:
  explicit HardwareSession(const HardwareOptions& options);
  ~HardwareSession();
  HardwareSession(const HardwareSession&) = delete;
  HardwareSession& operator=(const HardwareSession&) = delete;
  // The presence test's error code (0 = hardware present).
  int ErrorCode() const { return code_; }
  void Shutdown();

 private:
  void Start(const std::string& name, const HardwareOptions& options);

  std::unique_ptr<HardwareState> state_;
  HardwareState* previous_ = nullptr;
  int code_ = 0;
  bool shut_down_ = false;
};

// The name of the backend in force ("none" while no session runs).
const std::string& BackendName();
// True while the virtual lab stands in for the board: shown plainly by the GUI and CLI.
bool VirtualLabActive();
// The devices of the backend in force (never null; "none" while no session runs).
Backend& ActiveBackend();
// Installs a backend as is, without start-up (for tests of single operations).
void InstallBackend(Backend backend);

// Waits on the hardware's clock: real time on a real board, simulated time (returning at
// once) in the virtual lab. Engines that poll device positions wait with this.
void HardwareSleepMs(double ms);

}  // namespace vorn
