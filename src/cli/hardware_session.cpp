/*
 * Builds the command line's hardware options from the saved setup, the environment and the global
 * options, then opens the hardware session. It also prints a banner naming the backend and loads
 * the interface calibration. OpenCliHardware performs these steps in that order.
 */
#include "cli/hardware_session.h"

#include <cstdio>
#include <cstdlib>

#include "files/setup_file.h"
#include "hardware/audio.h"
#include "hardware/generic_interface.h"
#include "hardware/level_calibration_file.h"

namespace vorn::cli {

// The virtual lab is checked first, so a simulated run is always labelled as one, even with the
// generic interface active.
std::string BackendBanner(const std::string& dut) {
  if (VirtualLabActive())
    return std::string("backend: sim (VIRTUAL LAB - simulated, not a measurement), ") +
           (GenericInterfaceActive() ? "generic interface, " : "") + "DUT " + dut;
  if (GenericInterfaceActive())
    return "backend: " + BackendName() + ", device " + BoardDeviceName();
  return "backend: " + BackendName();
}

// The setup is loaded first. For the audio device, the setup value is overridden by VORN_DEVICE,
// which is overridden by --device.
HardwareOptions CliHardwareOptions(const GlobalOptions& global) {
  LoadSetup();
  const GeneralSettings& g = Setup().General;
  HardwareOptions options;
  options.backend = global.backend;
  if (!global.dut.empty()) options.dut = global.dut;
  if (!global.interface.empty()) options.lab_interface = global.interface;
  options.alsa_device = g.AudioDevice;
  if (const char* env = std::getenv("VORN_DEVICE"); env && *env) options.alsa_device = env;
  if (!global.device.empty()) options.alsa_device = global.device;
  options.channels = ChannelMapOf(g);
  options.serial.port = g.SerialPort;
  return options;
}

void LoadCliCalibration() {
  const GeneralSettings& g = Setup().General;
  LoadInterfaceCalibration(g.CalibratedDevice, g.ConverterLatency);
  // The note goes to stdout whenever the levels remain uncalibrated after loading.
  if (LevelsUncalibrated()) std::printf("NOTE: %s\n", kNotCalibratedText);
}

std::unique_ptr<HardwareSession> OpenCliHardware(const GlobalOptions& global,
                                                 const std::string& fallback) {
  HardwareOptions options = CliHardwareOptions(global);
  const char* env = std::getenv("VORN_BACKEND");
  // The fallback applies only when neither --backend nor VORN_BACKEND names a backend.
  if (options.backend.empty() && !(env && *env)) options.backend = fallback;
  // Calibration is loaded only after the session exists and the banner is printed.
  auto session = std::make_unique<HardwareSession>(options);
  std::printf("%s\n", BackendBanner(options.dut).c_str());
  LoadCliCalibration();
  return session;
}

}  // namespace vorn::cli
