#include "hardware/run_mode.h"

#include <atomic>

namespace vorn {

namespace {
// Read from the audio completion thread as well as the user-interface thread.
std::atomic<bool> g_no_hardware{false};
}  // namespace

bool NoHardware() {
  return g_no_hardware.load(std::memory_order_relaxed);
}

void SetNoHardware(bool on) {
  g_no_hardware.store(on, std::memory_order_relaxed);
}

}  // namespace vorn
