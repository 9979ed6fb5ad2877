// The host side of the box protocol on a stream of arbitrary replies: no crash, no hang,
// and the references taken from the box's memory stay usable numbers.

#include <cmath>
#include <cstdlib>

#include "box_link.h"
#include "hardware/backends/backends.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Backend b = MakeNoneBackend();
  auto link = std::make_unique<fuzz::ScriptedLink>(std::span<const std::uint8_t>(data, size));
  b.serial = std::move(link);
  b.clock = std::make_unique<fuzz::InstantClock>();
  b.serial_path = [](const std::string& name) { return "/dev/fuzz-" + name; };
  InstallBackend(std::move(b));
  fuzz::RunBoxSession();
  const BoxState& s = Box();
  if (!(std::isfinite(s.vref) && s.vref > 0) || !(std::isfinite(s.adc_ref) && s.adc_ref > 0))
    std::abort();
  return 0;
}
