#pragma once
// Text export of MLS data: mode 0 the frequency response on the log grid (magnitude and
// phase), mode 1 the complex spectrum, mode 2 the current time view.

#include <filesystem>
#include <string>

#include "files/text_table.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"

namespace vorn {

struct MlsExportView {
  int time_view = kViewImpulse;  // for mode 2
  bool processed_relative = false;
};

// The export as a table (first row: column names), and as the program's text (one row per
// line, columns padded to 16 characters).
TextTable MlsExportTable(const MlsDocument& doc, int mode, int step, const MlsExportView& view);
std::string MlsExportText(const MlsDocument& doc, int mode, int step, const MlsExportView& view);
// Writes it to `path` (atomically). Throws FileError.
void ExportMlsText(const MlsDocument& doc, int mode, int step, const std::filesystem::path& path,
                   const MlsExportView& view = {});

// Rows of mode 0 for a step parameter: 256, 512, 1024 or 2048.
int ExportRowStep(int step);

}  // namespace vorn
