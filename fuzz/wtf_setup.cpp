// The waterfall setup file "wtfpci.stp": whatever it holds, the records the program starts
// with are usable ones.

#include <cstdlib>

#include "fuzz_support.h"
#include "waterfall/wtf_settings.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(WtfSetupPath(), {data, size});
  const WtfSettingsCopies c = LoadWtfSetup();
  if (!WtfSettingsUsable(c.working) || !(c.edited == c.working)) std::abort();
  return 0;
}
