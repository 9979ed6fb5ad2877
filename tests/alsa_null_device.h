#pragma once
// ALSA's null device ("null": plays into nothing, records silence, on a real clock) under
// an ALSA configuration of the test's own, for the lifetime of the object. The linux
// backend runs its I/O thread over it exactly as over a sound card.

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>

#include "hardware/backend.h"
#include "test_support.h"

namespace vorn::test {

class AlsaNullDevice {
 public:
  AlsaNullDevice() {
    const auto conf = dir_ / "asound.conf";
    std::ofstream(conf) << "pcm.null {\n  type null\n}\n";
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    snd_config_update_free_global();
  }
  ~AlsaNullDevice() {
    ::unsetenv("ALSA_CONFIG_PATH");
    snd_config_update_free_global();
  }
  // The linux backend with the null device standing in for the board.
  static HardwareOptions Options(const char* device = "null") {
    HardwareOptions o;
    o.backend = "linux";
    o.alsa_device = device;
    return o;
  }
  AlsaNullDevice(const AlsaNullDevice&) = delete;
  AlsaNullDevice& operator=(const AlsaNullDevice&) = delete;

 private:
  TempDir dir_;
};

}  // namespace vorn::test
