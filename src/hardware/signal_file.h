#pragma once
// Signal files (".sig"): raw mono 16-bit little-endian samples at the board's rate, no
// header. The generator plays at most the first 65535 bytes of one (32767 samples).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vorn {

inline constexpr std::size_t kMaxSignalFileBytes = 65535;

// The samples of the file's first 65535 bytes (an odd trailing byte is dropped). A file
// that cannot be opened gives no samples; nothing is reported, the generator then has
// nothing to play.
std::vector<std::int16_t> ReadSignalFile(const std::filesystem::path& path);

// Writes the samples as a signal file (atomically; FileError on failure).
void WriteSignalFile(const std::filesystem::path& path, std::span<const std::int16_t> samples);

}  // namespace vorn
