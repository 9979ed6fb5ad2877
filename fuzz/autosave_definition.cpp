// Autosave definitions (.asd): the bytes applied over the definition in force and read as a
// file; whatever loads must name its files without fault and write back to a record that
// reads as itself.

#include <cstdlib>

#include "files/autosave.h"
#include "files/record_io.h"
#include "fuzz_support.h"

using namespace vorn;

namespace {

// What the program does with a loaded definition: the dialog's path line and the names of a
// series (a damaged start or increment is refused there, not before).
void Use(const TAutoSaveDefinition& d) {
  (void)AutoSavePathDisplay(d.Path);
  for (int k = 0; k < 3; ++k) {
    try {
      (void)AutoSaveBase(d, k);
    } catch (const FileError&) {
    }
  }
  // Saved again, the record reads back to the same bytes.
  const std::vector<std::uint8_t> once = EncodeAutoSaveDefinition(d);
  TAutoSaveDefinition again;
  ApplyAutoSaveBytes(again, once);
  if (EncodeAutoSaveDefinition(again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  const std::vector<std::uint8_t> bytes(data, data + size);
  TAutoSaveDefinition d;
  try {
    ApplyAutoSaveBytes(d, bytes);
    Use(d);
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / "in.asd";
  fuzz::WriteInput(path, bytes);
  TAutoSaveDefinition f;
  f.RootName = "kept";
  try {
    LoadAutoSaveDefinition(f, path);
    Use(f);
  } catch (const FileError&) {
    // Refused: the definition in force is untouched.
    if (f.RootName != "kept") std::abort();
  }
  return 0;
}
