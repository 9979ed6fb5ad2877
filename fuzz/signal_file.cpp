// Signal files (.sig): raw samples, at most the first 65535 bytes taken.

#include <cstdlib>

#include "fuzz_support.h"
#include "hardware/signal_file.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "in.sig";
  fuzz::WriteInput(path, {data, size});
  const auto samples = ReadSignalFile(path);
  if (samples.size() != std::min(size, kMaxSignalFileBytes) / 2) std::abort();
  return 0;
}
