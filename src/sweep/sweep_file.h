#pragma once
// The log-sweep measurement file (.lsw): the common header, name and notes, the sweep
// settings (64 bytes), the response views' settings (the MLS record, 184 bytes), the
// result's facts and the responses as float32:
//
//   0     260  file header
//   260   512  name and notes
//   772   64   sweep settings
//   836   184  view settings (size = N)
//   1020  int32 harmonic_size H, uint8 overload, 3 zero bytes, int32 latency (frames)
//   1032  N    linear response
//         4 H  harmonic responses 2nd ... 5th
//
// Size 1032 + 4 N + 16 H bytes.

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "mls/mls_settings.h"
#include "sweep/sweep_result.h"
#include "sweep/sweep_settings.h"

namespace vorn {

inline constexpr const char* kSweepExtension = ".lsw";
inline constexpr std::size_t kSweepDataOffset = 1032;
std::size_t SweepFileSize(int n, int harmonic_size);

struct SweepDocument {
  NameNotes name_notes;
  TSweepSettings settings;
  TMlsSettings view = DefaultMlsSettings();
  TSweepResult result;
  int version = kProgramVersion;  // of the file read (hundredths)
  std::string version_text;
};

std::vector<std::uint8_t> EncodeSweepFile(const SweepDocument& d);
// Throws FileError: "File not compatible!" before version 6, a newer version, and damaged
// files (a size that disagrees with N and H, fields out of range, values not finite).
SweepDocument DecodeSweepFile(std::span<const std::uint8_t> bytes);
SweepDocument ReadSweepFile(const std::filesystem::path& path);
// Writes atomically; the stored name is the file's name without folder. Throws FileError.
void SaveSweepFile(const std::filesystem::path& path, SweepDocument doc);

}  // namespace vorn
