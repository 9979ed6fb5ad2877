#pragma once
// The virtual lab's generic audio interface in tests: its session options, and its level
// calibration answered as a user with a four-digit voltmeter would.

#include <cstdio>
#include <optional>
#include <string>

#include "files/setup_file.h"
#include "hardware/backend.h"
#include "hardware/generic_lab.h"
#include "hardware/level_calibration.h"

namespace vorn::test {

inline HardwareOptions InterfaceLab(const std::string& dut = "wire",
                                    const std::string& interface = "generic") {
  HardwareOptions o;
  o.backend = "sim";
  o.dut = dut;
  o.noise = 0;
  o.lab_interface = interface;
  return o;
}

// What a four-digit voltmeter shows of the lab's output now for a sine of `peak`.
inline std::string VoltmeterReading(double peak) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", CurrentGenericLab()->OutputVolts(peak));
  return text;
}

// The calibration's two questions answered: the cable is in place, the meter reads the
// 1 kHz tone (half of full scale).
inline LevelCalibrationCallbacks UserAtTheBench() {
  LevelCalibrationCallbacks cb;
  cb.confirm = [](const std::string&) { return true; };
  cb.ask = [](const std::string&) { return std::optional<std::string>(VoltmeterReading(0.5)); };
  return cb;
}

}  // namespace vorn::test
