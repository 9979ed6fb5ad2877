/*
 * Keeps the hardware state in force behind one pointer and builds the backend a session names.
 * CurrentHardware gives the installed session's state, or else a static idle state whose backend
 * is the no-hardware one, so accessors such as Slot work with or without a session. A
 * HardwareSession makes its new state current before MakeBackend runs. It then runs the start-up:
 * board device name, UnitStartup, presence test and OpenHardware. Shutdown and the destructor
 * switch back to the session's state to close its streams and box port, then restore the state
 * that was in force.
 */
#include "hardware/backend.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "hardware/audio.h"
#include "hardware/backends/backends.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generic_lab.h"
#include "hardware/hardware_state.h"
#include "hardware/run_mode.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

// A function-local static, built on first use; its constructor installs the no-hardware backend.
HardwareState& Idle() {
  static HardwareState idle;
  return idle;
}
// Null while no session is installed; CurrentHardware then falls back to Idle.
HardwareState* g_current = nullptr;

Backend& Slot() {
  return CurrentHardware().backend;
}

// Returns the audio flag, rate, box state and no-hardware flag to their start values, so nothing
// learned from the previous backend's devices carries over to the next one.
void ResetDeviceState() {
  SetAudioPresent(false);
  SetCurrentRate(48000);
  Box() = BoxState{};
  SetNoHardware(false);
}

// The hardware part of the start-up, after a successful presence test.
void OpenHardware(const HardwareOptions& options) {
  // Board().InputRange and OutputLevel hold the saved values the session constructor copied from
  // the options. Both streams open at 48000 before those levels are applied.
  LocateBoardAudio();
  MixerInit();
  BoxReset();
  SelectRecordSource(0);
  SetPlaybackLine(65535);
  OpenOutput(48000);
  OpenInputStereo(48000);
  SetInputRange(Board().InputRange);
  SetOutputLevel(Board().OutputLevel);
  SetPhantom(options.mic_power);
}

// The backend `options` name; throws std::invalid_argument for an unknown name or DUT.
Backend MakeBackend(const std::string& name, const HardwareOptions& options) {
  // Any interface other than "board" must parse as a generic interface, or the constructor throws.
  // An empty DUT becomes "wire".
  if (name == "sim" && options.lab_interface != "board") {
    GenericLabOptions lab;
    if (!ParseGenericInterface(options.lab_interface, lab))
      throw std::invalid_argument("Unknown interface \"" + options.lab_interface +
                                  "\" of the virtual lab; use board or generic.");
    lab.dut = options.dut.empty() ? "wire" : options.dut;
    lab.noise = options.noise;
    lab.paced = options.paced;
    lab.channels = options.channels;
    return MakeGenericLabBackend(lab);
  }
  if (name == "sim") {
    VirtualLabOptions lab;
    lab.dut = options.dut.empty() ? "wire" : options.dut;
    lab.noise = options.noise;
    lab.latency = options.latency;
    lab.paced = options.paced;
    lab.ideal_board = options.ideal_board;
    lab.fault = options.lab_fault;
    // An explicit lab_fault option wins; the environment variable is read only when the option is
    // empty.
    if (const char* env = std::getenv("VORN_LAB_FAULT"); lab.fault.empty() && env) lab.fault = env;
    return MakeSimBackend(lab);
  }
  if (name == "none") return MakeNoneBackend();
  // An empty name tries linux here; Start replaces it with none when the presence test then fails.
  if (name == "linux" || name.empty())
    return MakeLinuxBackend(options.alsa_device, options.channels);
  throw std::invalid_argument("Unknown hardware backend \"" + name + "\"; use none, sim or linux.");
}

}  // namespace

HardwareState::HardwareState() : backend(MakeNoneBackend()) {}

HardwareState& CurrentHardware() {
  return g_current ? *g_current : Idle();
}

// Continuous capture and playback stop before the input and output close; an AudioError from any
// step ends the sequence silently.
void CloseStreams() {
  try {
    StopContinuous();
    StopPlay();
    CloseInput();
    CloseOutput();
  } catch (const AudioError&) {
    // closing never waits; nothing to report
  }
}

void CloseDevices() {
  CloseStreams();
  CloseBoxPort();
}

void RealClock::SleepMs(double ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double RealClock::NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Example: "COM3x" is cut to "COM3". $VORN_COM3 is used when it is set and non-empty, then
// serial_devices[2], else '3' - 1 = '2' gives "/dev/ttyS2". Names shorter than four characters, or
// with a digit outside 1 to 4, give "".
std::string SerialDevicePath(const std::string& port_name) {
  const std::string name = port_name.substr(0, 4);
  if (name.size() != 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '4')
    return {};
  if (const char* env = std::getenv(("VORN_" + name).c_str()); env && *env) return env;
  const std::string& configured =
      CurrentHardware().serial_devices[static_cast<std::size_t>(name[3] - '1')];
  if (!configured.empty()) return configured;
  return std::string("/dev/ttyS") + static_cast<char>(name[3] - 1);
}

SerialSettings& BoxPortSettings() {
  return CurrentHardware().serial;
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

// The old backend's devices close while it still sits in the slot; the move assignment then
// destroys it.
void InstallBackend(Backend backend) {
  CloseDevices();
  ResetDeviceState();
  Slot() = std::move(backend);
}

void HardwareSleepMs(double ms) {
  Slot().clock->SleepMs(ms);
}

// Adds 1 when the board audio is missing, then whatever OpenBoxPort returns, then 16 when the port
// did not open or the handshake failed. Example: audio found, port opened, no handshake gives 16.
int PresenceTest() {
  int code = 0;
  if (!FindBoardAudio()) code += 1;
  if (Slot().expects_box) {
    const int open = OpenBoxPort(BoxPortSettings());
    code += open;
    if (open != 0 || !BoxHandshake()) code += 16;
  }
  // Any failure marks no hardware and clears the audio and box presence flags.
  SetNoHardware(code != 0);
  if (code != 0) {
    SetAudioPresent(false);
    Box().present = false;
    Box().lost = false;
  }
  return code;
}

// Unlike PresenceTest, the open result is ignored and a box failure counts 2, so only the bits 1
// (audio) and 2 (box) can appear.
int PresenceTestOptions() {
  int code = 0;
  if (!FindBoardAudio()) code += 1;
  if (Slot().expects_box) {
    OpenBoxPort(BoxPortSettings());
    if (!BoxHandshake()) code += 2;
  }
  SetNoHardware(code != 0);
  if (code != 0) {
    SetAudioPresent(false);
    Box().present = false;
    Box().lost = false;
  }
  return code;
}

HardwareSession::HardwareSession(const HardwareOptions& options) {
  std::string name = options.backend;
  // A name left empty after the environment means automatic choice.
  if (name.empty()) {
    if (const char* env = std::getenv("VORN_BACKEND"); env && *env) name = env;
  }
  auto state = std::make_unique<HardwareState>();
  state->serial = options.serial;
  state->serial_devices = options.serial_devices;
  state->board.InputRange = options.input_range;
  state->board.OutputLevel = options.output_level;
  // The sim backend names the port its box hangs on from the settings in force.
  HardwareState* const previous = g_current;
  g_current = state.get();
  try {
    state->backend = MakeBackend(name, options);
  } catch (...) {
    g_current = previous;  // a bad name or DUT replaces nothing
    throw;
  }
  // previous_ is recorded only once the backend was built, so a failed build leaves the session
  // without a state to restore.
  previous_ = previous;
  state_ = std::move(state);
  try {
    Start(name, options);
  } catch (...) {
    g_current = previous_;
    throw;
  }
}

void HardwareSession::Start(const std::string& name, const HardwareOptions& options) {
  std::string device;
  if (name == "linux" || name.empty()) device = options.alsa_device;
  // A generic lab interface has no box and is reached under its own device name.
  if (name == "sim" && !ActiveBackend().expects_box) device = kGenericLabDeviceName;
  SetBoardDeviceName(device);
  UnitStartup();
  code_ = PresenceTest();
  // Only the automatic choice falls back to none; an explicitly named backend keeps its nonzero
  // code and still tries OpenHardware.
  if (code_ != 0 && name.empty()) {
    // Automatic choice: without a board the program runs in the no-hardware mode.
    InstallBackend(MakeNoneBackend());
    UnitStartup();
    SetNoHardware(true);
    return;
  }
  try {
    OpenHardware(options);
  } catch (const AudioError&) {
    SetNoHardware(true);
    SetAudioPresent(false);
    // Bit 1 reports the audio as missing, as in the presence test.
    code_ |= 1;
  }
}

HardwareSession::~HardwareSession() {
  Shutdown();
  // Restores the earlier state only if this session is still the one in force.
  if (g_current == state_.get()) g_current = previous_;
  // state_ goes now: the streams stop before their buffers, then every device closes.
}

void HardwareSession::Shutdown() {
  // Makes a second call, including the one from the destructor, do nothing.
  if (shut_down_) return;
  shut_down_ = true;
  // This session's state is made current for the closing calls, so they act on its devices even
  // when another state is in force.
  HardwareState* const in_force = g_current;
  g_current = state_.get();
  CloseStreams();
  // A box that still answers the ping is put back into its reset state; one that does not
  // is left alone (every command would only wait for its time-out).
  if (BoxPresent()) {
    BoxPing();
    BoxReset();
  }
  CloseBoxPort();
  g_current = in_force;
}

}  // namespace vorn
