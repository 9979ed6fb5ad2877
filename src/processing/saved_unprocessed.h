#pragma once
// The unprocessed results a window keeps while a process is applied, so that switching the
// process off gives back exactly the data as measured or loaded: "TEMP/mlssaveproc.dat"
// (running settings, spectrum real and imaginary, impulse real and imaginary, N float32
// each) and "TEMP/sinsaveproc.dat" (the 184-byte running settings and the 7212-byte
// fundamental table).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"
#include "processing/sin_points.h"

namespace vorn {

std::filesystem::path MlsSavedUnprocessedPath();
// Writes the file (atomically). Throws FileError.
void SaveMlsUnprocessed(const TMlsSettings& running, const TMlsArrays& a);
struct MlsUnprocessed {
  TMlsSettings settings;
  TMlsArrays arrays;  // impulse and spectrum; the time view sized, zero
};
// The saved state, or nothing when the file is missing or does not hold the size it names.
std::optional<MlsUnprocessed> ReadMlsUnprocessed();

std::filesystem::path SinSavedUnprocessedPath();
inline constexpr std::size_t kSinSettingsBytes = 184;
void SaveSinUnprocessed(std::span<const std::uint8_t, kSinSettingsBytes> settings,
                        std::span<const SinPoint> points);
struct SinUnprocessed {
  std::array<std::uint8_t, kSinSettingsBytes> settings{};
  std::vector<SinPoint> points;
};
std::optional<SinUnprocessed> ReadSinUnprocessed();

}  // namespace vorn
