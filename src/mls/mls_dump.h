#pragma once
// The MLS window's temporary dump "TEMP/mlsdump.dat" in the data root: the running settings
// record and the five result arrays (impulse, spectrum, time view), written when the window
// closes and read back by the next MLS window of the same run.

#include <filesystem>
#include <optional>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

struct MlsDump {
  TMlsSettings settings;
  TMlsArrays arrays;  // peak recomputed
};

std::filesystem::path MlsDumpPath();
// Writes the dump (atomically). Throws FileError.
void WriteMlsDump(const TMlsSettings& running, const TMlsArrays& arrays);
// The dump, or nothing when it is missing, unreadable, or its size does not match the
// record's N.
std::optional<MlsDump> ReadMlsDump();

}  // namespace vorn
