// The curves a waterfall of a file set reads from each file of the set. The first input
// byte picks the extension (.mls or .sin); the rest is the file.

#include "fuzz_support.h"
#include "waterfall/file_set.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto path = fuzz::Root() / ((data[0] & 1) ? "set 100.sin" : "set 100.mls");
  fuzz::WriteInput(path, {data + 1, size - 1});
  LoadSetCurve(path);
  return 0;
}
