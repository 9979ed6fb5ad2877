#pragma once
// Text export of a parameter block: one line per parameter, the name padded to 16
// characters, then the value.

#include <filesystem>
#include <string>

#include "thiele_small/ts_params.h"

namespace vorn {

std::string TsExportText(const TTSParams& p);
// Writes it to `path` (atomically). Throws FileError.
void ExportTsText(const TTSParams& p, const std::filesystem::path& path);

}  // namespace vorn
