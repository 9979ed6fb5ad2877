#include "cli/hardware_session.h"

#include <cstdio>
#include <cstdlib>

#include "hardware/level_calibration_file.h"

namespace vorn::cli {

std::string BackendBanner(const std::string& dut) {
  if (VirtualLabActive())
    return "backend: sim (VIRTUAL LAB - simulated, not a measurement), DUT " + dut;
  return "backend: " + BackendName();
}

std::unique_ptr<HardwareSession> OpenCliHardware(const GlobalOptions& global,
                                                 const std::string& fallback) {
  HardwareOptions options;
  options.backend = global.backend;
  const char* env = std::getenv("VORN_BACKEND");
  if (options.backend.empty() && !(env && *env)) options.backend = fallback;
  if (!global.dut.empty()) options.dut = global.dut;
  auto session = std::make_unique<HardwareSession>(options);
  std::printf("%s\n", BackendBanner(options.dut).c_str());
  LoadLevelCalibration();
  return session;
}

}  // namespace vorn::cli
