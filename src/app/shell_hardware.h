#pragma once
// The main window's view of the measurement hardware: start-up with the presence test,
// the global controls (levels, loops, microphone power), the box watch and the closing
// order. Every call goes straight to the hardware layer; this class only keeps the main
// window free of its many headers.

#include <functional>
#include <string>

namespace vorn {

struct HardwareStart {
  std::string backend;  // --backend: "none", "sim", "linux" or empty (setting, then probe)
  std::string dut;      // --dut: the virtual lab's device under test
  // The virtual lab keeps the pace of a real board. The window program turns it on (unless
  // VORN_LAB_PACE=0); tests that build windows leave it off and run at full speed.
  bool paced = false;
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
  // The virtual lab's device under test as started.
  const std::string& LabDut() const { return lab_dut_; }

  // The board's range and level as they stand (measurements may change them).
  int CurrentInputRange() const;
  float CurrentOutputLevel() const;
  void ApplyInputRange(int index);
  void ApplyOutputLevel(float level);
  void SetLoop(int channel, bool on);  // 0 = A, 1 = B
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

  // Closing order: the box back to its reset state, devices and ports closed.
  void Shutdown();

 private:
  int error_code_ = 0;
  std::string start_error_;
  std::string lab_dut_;
  bool started_ = false;
};

}  // namespace vorn
