#pragma once
// The MLS window's temporary dump "TEMP/mlsdump.dat" in the data root: the running settings
// record and the five result arrays (impulse, spectrum, time view), written when the window
// closes and read back by the next MLS window of the same run.

#include <filesystem>
#include <initializer_list>
#include <optional>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

// The layout of the window's temporary files: a settings record followed by arrays of its
// N float32 each, in the order given.
using MlsArrayList = std::initializer_list<std::vector<float> ImpulseResponse::*>;
// Writes the file (atomically). Throws FileError.
void WriteMlsStateFile(const std::filesystem::path& path, const TMlsSettings& s,
                       const TMlsArrays& a, MlsArrayList arrays);
// Reads such a file into `s` and `a` (every array sized for the record's N, those not in
// the file zero, the peak recomputed). False, leaving both alone, when the file is
// missing, unreadable, or does not hold exactly the arrays of its record's N.
bool ReadMlsStateFile(const std::filesystem::path& path, TMlsSettings& s, TMlsArrays& a,
                      MlsArrayList arrays);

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
