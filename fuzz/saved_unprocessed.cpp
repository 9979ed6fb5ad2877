// The unprocessed state the MLS window keeps while a process is on ("TEMP/mlssaveproc.dat").

#include <cstdlib>

#include "fuzz_support.h"
#include "processing/saved_unprocessed.h"

using namespace vorn;

// One input is tried as the MLS state and then as the sinusoidal state. An accepted MLS state must
// have exactly settings.Size entries in both spectrum_re and impulse_im, or the run aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(MlsSavedUnprocessedPath(), {data, size});
  if (const auto u = ReadMlsUnprocessed()) {
    const auto n = static_cast<std::size_t>(u->settings.Size);
    if (u->arrays.spectrum_re.size() != n || u->arrays.impulse_im.size() != n) std::abort();
  }
  // The same bytes are rewritten to the sinusoidal path. An accepted sinusoidal state may hold at
  // most kSinMaxPoints points.
  fuzz::WriteInput(SinSavedUnprocessedPath(), {data, size});
  if (const auto s = ReadSinUnprocessed())
    if (s->points.size() > static_cast<std::size_t>(kSinMaxPoints)) std::abort();
  return 0;
}
