#pragma once
// The main window's view of the measurement hardware: start-up with the presence test,
// the global controls (levels, loops, microphone power), the box watch and the closing
// order. Every call goes straight to the hardware layer; this class only keeps the main
// window free of its many headers.

#include <functional>
#include <memory>
#include <string>

#include "hardware/audio_devices.h"
#include "hardware/backend.h"

namespace vorn {

struct HardwareStart {
  std::string backend;  // --backend: "none", "sim", "linux" or empty (setting, then probe)
  std::string dut;      // --dut: the virtual lab's device under test
  // The virtual lab keeps the pace of a real board. The window program turns it on (unless
  // VORN_LAB_PACE=0); tests that build windows leave it off and run at full speed.
  bool paced = false;
  std::string device;  // --device: the ALSA device (else $VORN_DEVICE, else the setting)
  // --interface: the virtual lab's "board" or "generic" interface (empty: the board)
  std::string lab_interface;
};

class ShellHardware {
 public:
  // Presence test and opening of mixer, box and audio devices at 48000 Hz, with the saved
  // input range and output level. Any failure leaves the program in the no-hardware mode
  // without a message; a backend or device description that does not exist also ends in
  // that mode, and StartError says why.
  void Start(const HardwareStart& start, int input_range, float output_level);
  int ErrorCode() const { return error_code_; }
  const std::string& StartError() const { return start_error_; }
  bool Present() const;
  bool VirtualLab() const;
  // A generic audio interface runs without its level calibration: levels are relative.
  bool LevelsUncalibrated() const;
  // The virtual lab's device under test as started.
  const std::string& LabDut() const { return lab_dut_; }

  // The board's range and level as they stand (measurements may change them).
  int CurrentInputRange() const;
  float CurrentOutputLevel() const;
  // These change the box's switches: false when the box stopped answering (a box that
  // had stopped is asked for again first, so a retry finds it when it answers again).
  bool ApplyInputRange(int index);
  bool ApplyOutputLevel(float level);
  bool SetLoop(int channel, bool on);  // 0 = A, 1 = B
  // Switches the microphone supply; a switch that happened is kept in the general setup
  // and written to its file at once, and the next start applies it.
  void SetMicPower(bool on);
  bool MicPower() const;

  struct WatchResult {
    std::string temperature;
    bool show_not_responding = false;
    bool reconnected = false;
  };
  // One poll of the box watch: temperature, not-responding message and re-probe.
  WatchResult WatchTick();

  // The free-running generator: on/off and a start of the last chosen signal.
  bool GeneratorOn() const;
  void GeneratorOff();
  void GeneratorStart();
  // The generator input form for a signal kind (1 file, 2 sine, 3 two tones, 4 MLS); on OK
  // the generator restarts with the new signal. False when cancelled.
  bool EditGenerator(int kind);
  // Called after every start and stop of the generator.
  void OnGeneratorChange(std::function<void(bool playing)> listener);

  // The options window's hardware tab: whether a serial port can be chosen (its device
  // exists), the port in use, and the board's audio device name.
  bool SerialPortAvailable(const std::string& name) const;
  std::string SerialPort() const;
  std::string AudioDeviceName() const;
  // The devices that can stand in for the board, and the generic one in use (empty: the
  // board or none).
  std::vector<AudioDeviceInfo> AudioDevices() const;
  std::string InterfaceInUse() const;
  // Starts the hardware again as the last Start did, with the device and channels the
  // general settings now name and the range and level in force.
  void Restart();
  // A new serial port: the old one closes, the hardware is probed again (+1 audio device
  // missing, +2 box not answering; non-zero: no-hardware mode) and the code is returned
  // and kept as ErrorCode.
  int ChangeSerialPort(const std::string& name);
  // Input full scale, output level, loops and the box's switch state sent again.
  void ResendSettings(int input_range, float output_level, bool loop_a, bool loop_b);
  // The board's audio devices selected and opened again at 48000 Hz (after the options
  // window), with the range and level applied.
  void ReopenAudio(int input_range, float output_level);

  // Closing order: the generator stops, then the hardware session ends (devices closed,
  // the box back to its reset state, ports closed).
  void Shutdown();

 private:
  int error_code_ = 0;
  std::string start_error_;
  std::string lab_dut_;
  HardwareStart start_;
  std::unique_ptr<HardwareSession> session_;
};

}  // namespace vorn
