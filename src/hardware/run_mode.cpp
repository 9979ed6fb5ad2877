/*
 * Keeps the no-hardware flag in the current hardware state, read and written with relaxed atomic
 * ordering.
 */
#include "hardware/run_mode.h"

#include "hardware/hardware_state.h"

namespace vorn {

bool NoHardware() {
  return CurrentHardware().no_hardware.load(std::memory_order_relaxed);
}

void SetNoHardware(bool on) {
  CurrentHardware().no_hardware.store(on, std::memory_order_relaxed);
}

}  // namespace vorn
