#include "app/shell_hardware.h"

#include <stdexcept>

#include "files/setup_file.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generator.h"
#include "hardware/mic_tables.h"
#include "hardware/run_mode.h"
#include "mls/mls_sequence.h"

namespace vorn {

namespace {
BoxWatch& Watch() {
  static BoxWatch watch;
  return watch;
}
}  // namespace

void ShellHardware::Start(const HardwareStart& start, int input_range, float output_level) {
  const GeneralSettings& g = Setup().general;
  HardwareOptions options;
  options.backend = start.backend.empty() ? g.backend : start.backend;
  if (!start.dut.empty()) options.dut = start.dut;
  options.paced = start.paced;
  options.alsa_device = g.audio_device;
  options.serial.port = g.serial_port;
  InputRange = input_range;
  OutputLevel = output_level;
  try {
    error_code_ = StartHardware(options);
  } catch (const std::exception& e) {
    start_error_ = e.what();
    HardwareOptions none;
    none.backend = "none";
    error_code_ = StartHardware(none);
  }
  started_ = true;
  lab_dut_ = options.dut;
  Watch() = BoxWatch();
  LoadMicTables();
  // The generator plays the measurement's own sequence.
  SetMlsSequenceSource(&GenerateSequence);
}

bool ShellHardware::Present() const {
  return !NoHardware();
}

bool ShellHardware::VirtualLab() const {
  return VirtualLabActive();
}

int ShellHardware::CurrentInputRange() const {
  return InputRange;
}

float ShellHardware::CurrentOutputLevel() const {
  return OutputLevel;
}

void ShellHardware::ApplyInputRange(int index) {
  InputRange = index;
  SetInputRange(index);
}

void ShellHardware::ApplyOutputLevel(float level) {
  OutputLevel = level;
  SetOutputLevel(level);
}

void ShellHardware::SetLoop(int channel, bool on) {
  if (channel == 0) {
    SetLoopA(on);
  } else {
    SetLoopB(on);
  }
}

void ShellHardware::SetMicPower(bool on) {
  SetPhantom(on);
}

bool ShellHardware::MicPower() const {
  return PhantomOn();
}

ShellHardware::WatchResult ShellHardware::WatchTick() {
  const BoxWatch::Result r = Watch().Tick();
  return {r.temperature, r.show_not_responding, r.reconnected};
}

bool ShellHardware::GeneratorOn() const {
  return GeneratorPlaying();
}

void ShellHardware::GeneratorOff() {
  StopGenerator();
}

void ShellHardware::GeneratorStart() {
  RestartGenerator();
}

bool ShellHardware::EditGenerator(int kind) {
  if (!EditGeneratorSettings(static_cast<SignalKind>(kind))) return false;
  StopGenerator();
  RestartGenerator();
  return true;
}

void ShellHardware::OnGeneratorChange(std::function<void(bool playing)> listener) {
  SetGeneratorListener(std::move(listener));
}

void ShellHardware::Shutdown() {
  if (!started_) return;
  started_ = false;
  SetGeneratorListener(nullptr);
  StopGenerator();
  StopHardware();
}

}  // namespace vorn
