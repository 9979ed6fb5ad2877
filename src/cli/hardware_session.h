#pragma once
// Starts the hardware for a vorn-cli command from the global options (--backend, --dut)
// and says plainly which backend runs, so a virtual-lab result is never taken for a
// measurement.

#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "hardware/backend.h"

namespace vorn::cli {

// The hardware options of a command: the backend, the virtual lab's DUT and interface, the
// device (--device, else $VORN_DEVICE, else the general setup's) and its channels (the
// general setup's). Loads the general setup from the data root.
HardwareOptions CliHardwareOptions(const GlobalOptions& global);
// Loads the level calibration of the interface in force and, on a generic interface that
// has none, prints the "not calibrated" notice.
void LoadCliCalibration();

// `fallback` is the backend used when neither --backend nor $VORN_BACKEND names one
// (empty: the automatic choice). Prints the banner line to standard output.
std::unique_ptr<HardwareSession> OpenCliHardware(const GlobalOptions& global,
                                                 const std::string& fallback = "");

// "backend: linux", "backend: linux, device NAME" for a generic interface, or for the
// virtual lab "backend: sim (VIRTUAL LAB - simulated, not a measurement), DUT <dut>" (with
// "generic interface, " before the DUT for the lab's ordinary interface).
std::string BackendBanner(const std::string& dut);

}  // namespace vorn::cli
