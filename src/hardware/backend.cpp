#include "hardware/backend.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "hardware/audio.h"
#include "hardware/backends/backends.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/run_mode.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

Backend& Slot() {
  static Backend b = MakeNoneBackend();
  return b;
}

SerialSettings g_serial;
std::array<std::string, 4> g_serial_devices;

void CloseDevices() {
  try {
    StopContinuous();
    StopPlay();
    CloseInput();
    CloseOutput();
  } catch (const AudioError&) {
    // closing never waits; nothing to report
  }
  CloseBoxPort();
}

void ResetDeviceState() {
  SetAudioPresent(false);
  SetCurrentRate(48000);
  Box() = BoxState{};
  SetNoHardware(false);
}

// The hardware part of the start-up, after a successful presence test.
void OpenHardware() {
  LocateBoardAudio();
  MixerInit();
  BoxReset();
  SelectRecordSource(0);
  SetPlaybackLine(65535);
  OpenOutput(48000);
  OpenInputStereo(48000);
  SetInputRange(InputRange);
  SetOutputLevel(OutputLevel);
}

}  // namespace

void RealClock::SleepMs(double ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double RealClock::NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string SerialDevicePath(const std::string& port_name) {
  const std::string name = port_name.substr(0, 4);
  if (name.size() != 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '4')
    return {};
  if (const char* env = std::getenv(("VORN_" + name).c_str()); env && *env) return env;
  const std::string& configured = g_serial_devices[static_cast<std::size_t>(name[3] - '1')];
  if (!configured.empty()) return configured;
  return std::string("/dev/ttyS") + static_cast<char>(name[3] - 1);
}

SerialSettings& BoxPortSettings() {
  return g_serial;
}

Backend& ActiveBackend() {
  return Slot();
}
const std::string& BackendName() {
  return Slot().name;
}
bool VirtualLabActive() {
  return Slot().name == "sim";
}

void InstallBackend(Backend backend) {
  CloseDevices();
  ResetDeviceState();
  Slot() = std::move(backend);
}

void HardwareSleepMs(double ms) {
  Slot().clock->SleepMs(ms);
}

int PresenceTest() {
  int code = 0;
  if (!FindBoardAudio()) code += 1;
  if (Slot().expects_box) {
    const int open = OpenBoxPort(g_serial);
    code += open;
    if (open != 0 || !BoxHandshake()) code += 16;
  }
  SetNoHardware(code != 0);
  if (code != 0) {
    SetAudioPresent(false);
    Box().present = false;
  }
  return code;
}

int PresenceTestOptions() {
  int code = 0;
  if (!FindBoardAudio()) code += 1;
  if (Slot().expects_box) {
    OpenBoxPort(g_serial);
    if (!BoxHandshake()) code += 2;
  }
  SetNoHardware(code != 0);
  if (code != 0) {
    SetAudioPresent(false);
    Box().present = false;
  }
  return code;
}

int StartHardware(const HardwareOptions& options) {
  std::string name = options.backend;
  if (name.empty()) {
    if (const char* env = std::getenv("VORN_BACKEND"); env && *env) name = env;
  }
  g_serial = options.serial;
  g_serial_devices = options.serial_devices;
  Backend backend;
  if (name == "sim") {
    VirtualLabOptions lab;
    lab.dut = options.dut.empty() ? "wire" : options.dut;
    lab.noise = options.noise;
    lab.latency = options.latency;
    lab.paced = options.paced;
    backend = MakeSimBackend(lab);  // throws on a bad DUT before anything is replaced
  } else if (name == "none") {
    backend = MakeNoneBackend();
  } else if (name == "linux" || name.empty()) {
    backend = MakeLinuxBackend(options.alsa_device);
  } else {
    throw std::invalid_argument("Unknown hardware backend \"" + name +
                                "\"; use none, sim or linux.");
  }
  InstallBackend(std::move(backend));
  SetBoardDeviceName(name == "linux" || name.empty() ? options.alsa_device : std::string());
  UnitStartup();
  int code = PresenceTest();
  if (code != 0 && name.empty()) {
    // Automatic choice: without a board the program runs in the no-hardware mode.
    InstallBackend(MakeNoneBackend());
    UnitStartup();
    SetNoHardware(true);
    return code;
  }
  try {
    OpenHardware();
  } catch (const AudioError&) {
    SetNoHardware(true);
    SetAudioPresent(false);
    code |= 1;
  }
  return code;
}

void StopHardware() {
  InstallBackend(MakeNoneBackend());
}

}  // namespace vorn
