#pragma once
// Text export of a sinusoidal result: kind 0 the fundamental (magnitude and phase), kind 1
// with the 2nd to 5th harmonics. One line per measured step, values read from the curves
// as drawn (smoothed, the phase wrapped) at the first grid point at or above the step's
// frequency. Fields are padded with blanks to 12 characters.

#include <filesystem>
#include <string>

#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

enum SinExportKind : int { kSinExportFundamental = 0, kSinExportHarmonics = 1 };

std::string SinExportText(const TSinSettings& s, const TSinResults& r, int kind);
// Writes it to `path` (atomically). Throws FileError.
void ExportSinText(const TSinSettings& s, const TSinResults& r, int kind,
                   const std::filesystem::path& path);

}  // namespace vorn
