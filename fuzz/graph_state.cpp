// The graph controls' state files: the frequency graph's (65740 bytes) and the time
// graph's (65). The first input byte picks the kind; the rest is the file.

#include "graph/model/graph_state.h"
#include "files/record_io.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> body(data + 1, size - 1);
  const auto path = fuzz::Root() / "in.grf";
  fuzz::WriteInput(path, body);
  try {
    if (data[0] & 1) {
      DecodeLinGraphState(body);
      LoadLinGraphState(path);
    } else {
      DecodeFreqGraphState(body);
      LoadFreqGraphState(path);
    }
  } catch (const FileError&) {
  }
  return 0;
}
