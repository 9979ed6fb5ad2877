// Log-sweep files (.lsw): decoded, read from a file, then drawn as the response views
// take them and exported as the distortion table.

#include "sweep/sweep_file.h"
#include "fuzz_support.h"
#include "sweep/sweep_export.h"
#include "sweep/sweep_views.h"

using namespace vorn;

namespace {

void Use(const SweepDocument& d) {
  (void)SweepLinearDocument(d);
  (void)SweepDistortionText(d, 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  const std::vector<std::uint8_t> bytes(data, data + size);
  try {
    Use(DecodeSweepFile(bytes));
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / "in.lsw";
  fuzz::WriteInput(path, bytes);
  try {
    Use(ReadSweepFile(path));
  } catch (const FileError&) {
  }
  return 0;
}
