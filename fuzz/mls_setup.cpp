// The MLS setup file "mlspci.stp".

#include <cstdlib>

#include "fuzz_support.h"
#include "mls/mls_settings.h"

using namespace vorn;

// Writes the bytes as the setup file, loads it and aborts unless the running copy of the settings
// is usable, whatever the file held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(MlsSetupPath(), {data, size});
  const MlsSettingsCopies c = LoadMlsSetup();
  if (!MlsSettingsUsable(c.running)) std::abort();
  return 0;
}
