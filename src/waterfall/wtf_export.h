#pragma once
// Text export of a waterfall: one row per exported grid point, the frequency and the level
// of every slice from the earliest (curve M, the first file of a set) to the latest, each
// column headed by the slice's depth (ms, or the set's value and unit).

#include <filesystem>
#include <string>

#include "waterfall/wtf_file.h"

namespace vorn {

// The depth of curve n: (M - n) x step in ms, or Z-Start + (M - n) x step in mode "File".
double SliceDepth(const TWtfSettings& s, int n);
// The depth unit: the record's middle-name text ("ms" by default).
std::string DepthUnit(const TWtfSettings& s);

// The export's text; `row_step` takes every row_step-th grid point (1, 2, 4 or 8).
std::string WtfExportText(const WtfDocument& doc, int row_step = 8);
// Writes it to `path` (atomically). Throws FileError.
void ExportWtfText(const WtfDocument& doc, const std::filesystem::path& path, int row_step = 8);

}  // namespace vorn
