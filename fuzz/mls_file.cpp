// MLS measurement files (.mls, .mlsi): the inspecting reader and the window's reader, with
// and without the scales of the settings in force kept.

#include "mls/mls_file.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "in.mls";
  fuzz::WriteInput(path, {data, size});
  try {
    ReadMlsFile(path);
  } catch (const FileError&) {
  }
  MlsDocument doc;
  OpenMlsFile(path, doc);
  MlsOpenContext keep;
  keep.keep_scales_of = DefaultMlsSettings();
  keep.current_fs = 24000;
  OpenMlsFile(path, doc, keep);
  return 0;
}
