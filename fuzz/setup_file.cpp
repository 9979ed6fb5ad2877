// The general setup file "vornpci.stp": the decoder and the loader.

#include <cstdlib>

#include "files/record_io.h"
#include "files/setup_file.h"
#include "fuzz_support.h"

using namespace vorn;

namespace {
// Aborts on any value outside these ranges: input range -4..4, active scheme 0..5, and both line
// widths 1..3.
void Check(const SetupRecord& s) {
  const GeneralSettings& g = s.General;
  if (s.InputRange < -4 || s.InputRange > 4) std::abort();
  if (g.ActiveScheme < 0 || g.ActiveScheme > 5) std::abort();
  if (g.ScreenLineWidth < 1 || g.ScreenLineWidth > 3) std::abort();
  if (g.PrintLineWidth < 1 || g.PrintLineWidth > 3) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A FileError from the decoder counts as a refusal. The loader below runs outside any try, so it
  // must not throw, and whatever it leaves in s must pass the same checks.
  try {
    Check(DecodeSetup({data, size}));
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / "vornpci.stp";
  fuzz::WriteInput(path, {data, size});
  SetupRecord s;
  LoadSetup(s, path);
  Check(s);
  return 0;
}
