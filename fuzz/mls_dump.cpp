// The MLS window's temporary dump "TEMP/mlsdump.dat" that carries its data to the next
// window: a dump the reader accepts has arrays of exactly its record's N.

#include <cstdlib>

#include "fuzz_support.h"
#include "mls/mls_dump.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(MlsDumpPath(), {data, size});
  const std::optional<MlsDump> d = ReadMlsDump();
  if (d && d->arrays.impulse_re.size() != static_cast<std::size_t>(d->arrays.N)) std::abort();
  return 0;
}
