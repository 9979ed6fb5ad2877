#pragma once
// The multi-meter's text export: one line per reading, the parameter's name padded to 17
// characters, the value with its unit record's decimals, a blank and the unit. The five
// acoustic/electric readings, or in LCR mode the chosen impedance and the frequency.

#include <array>
#include <filesystem>
#include <string>

#include "meters/meter_settings.h"

namespace vorn {

std::string MeterExportText(const TMeterSettings& s, const std::array<float, kMeterParameters>& r);
// Writes it atomically; throws FileError.
void ExportMeterText(const TMeterSettings& s, const std::array<float, kMeterParameters>& r,
                     const std::filesystem::path& path);

}  // namespace vorn
