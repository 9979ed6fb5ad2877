#pragma once
// MLS calibration files: one per sampling rate and size, "cal/mls<fs/100>_<order>.cal" in
// the data root, holding the program's header and the N-bin calibration spectrum.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "mls/mls_spectrum.h"

namespace vorn {

// e.g. cal/mls480_14.cal for 48 kHz and 16k.
std::filesystem::path MlsCalibrationPath(std::uint16_t fs, int order);
// Writes the header, N real parts and N imaginary parts (atomically). Throws FileError.
void WriteMlsCalibration(std::uint16_t fs, int order, std::span<const float> re,
                         std::span<const float> im);
// The calibration for this rate and size, or nothing when the file is missing, has
// another version or is not exactly the size N calls for.
std::optional<MlsCalibration> ReadMlsCalibration(std::uint16_t fs, int order);

}  // namespace vorn
