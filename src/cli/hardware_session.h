#pragma once
// Starts the hardware for a vorn-cli command from the global options (--backend, --dut)
// and says plainly which backend runs, so a virtual-lab result is never taken for a
// measurement.

#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "hardware/backend.h"

namespace vorn::cli {

// `fallback` is the backend used when neither --backend nor $VORN_BACKEND names one
// (empty: the automatic choice). Prints the banner line to standard output.
std::unique_ptr<HardwareSession> OpenCliHardware(const GlobalOptions& global,
                                                 const std::string& fallback = "");

// "backend: linux", or for the virtual lab "backend: sim (VIRTUAL LAB - simulated, not a
// measurement), DUT <dut>".
std::string BackendBanner(const std::string& dut);

}  // namespace vorn::cli
