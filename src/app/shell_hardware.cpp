#include "app/shell_hardware.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/mls_sequence.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "hardware/level_calibration_file.h"
#include "hardware/mic_tables.h"
#include "hardware/run_mode.h"

namespace vorn {

namespace {
BoxWatch& Watch() {
  static BoxWatch watch;
  return watch;
}
}  // namespace

void ShellHardware::Start(const HardwareStart& start, int input_range, float output_level) {
  start_ = start;
  const GeneralSettings& g = Setup().General;
  HardwareOptions options;
  options.backend = start.backend.empty() ? g.Backend : start.backend;
  if (!start.dut.empty()) options.dut = start.dut;
  options.paced = start.paced;
  options.alsa_device = g.AudioDevice;
  if (const char* env = std::getenv("VORN_DEVICE"); env && *env) options.alsa_device = env;
  if (!start.device.empty()) options.alsa_device = start.device;
  if (!start.lab_interface.empty()) options.lab_interface = start.lab_interface;
  options.channels = ChannelMapOf(g);
  options.serial.port = g.SerialPort;
  options.input_range = input_range;
  options.output_level = output_level;
  options.mic_power = g.MicPower;
  session_.reset();
  try {
    session_ = std::make_unique<HardwareSession>(options);
  } catch (const std::exception& e) {
    start_error_ = e.what();
    HardwareOptions none;
    none.backend = "none";
    none.input_range = input_range;
    none.output_level = output_level;
    session_ = std::make_unique<HardwareSession>(none);
  }
  error_code_ = session_->ErrorCode();
  lab_dut_ = options.dut;
  Watch() = BoxWatch();
  LoadMicTables();
  LoadInterfaceCalibration(g.CalibratedDevice, g.ConverterLatency);
}

bool ShellHardware::LevelsUncalibrated() const {
  return vorn::LevelsUncalibrated();
}

bool ShellHardware::Present() const {
  return !NoHardware();
}

bool ShellHardware::VirtualLab() const {
  return VirtualLabActive();
}

int ShellHardware::CurrentInputRange() const {
  return Board().InputRange;
}

float ShellHardware::CurrentOutputLevel() const {
  return Board().OutputLevel;
}

namespace {

// A change that the box did not answer is reported by the caller; the watch does not show
// it a second time.
bool Answered(bool answered) {
  if (!answered) Watch().NotRespondingShown();
  return answered;
}

}  // namespace

bool ShellHardware::ApplyInputRange(int index) {
  Board().InputRange = index;
  return Answered(ChangeBoxSwitches([&] { SetInputRange(index); }));
}

bool ShellHardware::ApplyOutputLevel(float level) {
  Board().OutputLevel = level;
  return Answered(ChangeBoxSwitches([&] { SetOutputLevel(level); }));
}

bool ShellHardware::SetLoop(int channel, bool on) {
  return Answered(ChangeBoxSwitches([&] {
    if (channel == 0) {
      SetLoopA(on);
    } else {
      SetLoopB(on);
    }
  }));
}

void ShellHardware::SetMicPower(bool on) {
  const bool before = PhantomOn();
  SetPhantom(on);
  const bool now = PhantomOn();
  // Only a switch that happened is kept: without the box nothing changes, and the saved
  // state stays for the next start with the box.
  if (now == before || Setup().General.MicPower == now) return;
  Setup().General.MicPower = now;
  try {
    SaveSetup();
  } catch (const FileError&) {
    // The state is written again when the program closes, which reports a failure.
  }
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

bool ShellHardware::SerialPortAvailable(const std::string& name) const {
  // The port the box would be opened on, as the backend in force maps the name.
  const Backend& b = ActiveBackend();
  const std::string path = b.serial_path ? b.serial_path(name) : std::string();
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

std::string ShellHardware::SerialPort() const {
  return BoxPortSettings().port;
}

std::string ShellHardware::AudioDeviceName() const {
  return BoardDeviceName();
}

std::vector<AudioDeviceInfo> ShellHardware::AudioDevices() const {
  const std::string in_use = InterfaceInUse();
  return ListDuplexDevices(in_use.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{in_use});
}

std::string ShellHardware::InterfaceInUse() const {
  return GenericInterfaceActive() ? BoardDeviceName() : std::string();
}

void ShellHardware::Restart() {
  HardwareStart start = start_;
  start.device.clear();  // the settings name the device now
  const int range = CurrentInputRange();
  const float level = CurrentOutputLevel();
  StopGenerator();  // its listener stays: the main window keeps following the generator
  Start(start, range, level);
}

int ShellHardware::ChangeSerialPort(const std::string& name) {
  CloseBoxPort();
  BoxPortSettings().port = name;
  error_code_ = PresenceTestOptions();
  return error_code_;
}

void ShellHardware::ResendSettings(int input_range, float output_level, bool loop_a, bool loop_b) {
  ApplyInputRange(input_range);
  ApplyOutputLevel(output_level);
  SetLoopA(loop_a);
  SetLoopB(loop_b);
  // The remaining switches as the box image holds them.
  BoxWriteA(Box().reg_a);
  BoxWriteB(Box().reg_b);
}

void ShellHardware::ReopenAudio(int input_range, float output_level) {
  // The order of the start-up: devices closed and selected, mixer, lines, streams, levels.
  CloseOutput();
  CloseInput();
  LocateBoardAudio();
  MixerInit();
  SelectRecordSource(0);
  SetPlaybackLine(65535);
  try {
    OpenOutput(48000);
    OpenInputStereo(48000);
  } catch (const AudioError&) {
    // The devices stay closed; the next measurement reports what is missing.
  }
  ApplyInputRange(input_range);
  ApplyOutputLevel(output_level);
}

void ShellHardware::Shutdown() {
  if (!session_) return;
  SetGeneratorListener(nullptr);
  StopGenerator();
  // The session's own closing order: streams closed, box pinged and reset, ports closed.
  session_.reset();
}

}  // namespace vorn
