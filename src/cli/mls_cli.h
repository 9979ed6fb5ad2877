#pragma once
// What the MLS commands of vorn-cli share: option values, the hardware session and the
// measurement itself.

#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "hardware/backend.h"
#include "interchange/mls_export_files.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"

namespace vorn::cli {

std::int32_t ParseMlsSizeOption(const std::string& text);  // "4k".."128k" or 4096..131072
std::uint16_t ParseMlsRateOption(const std::string& text);
std::uint8_t ParseMlsChannelOption(const std::string& text);  // A, B, BAL
std::uint8_t ParseMlsUnitOption(const std::string& text);     // dBV, dBu, dBSPL, dBRel, Ohm
const char* MlsUnitName(std::uint8_t unit);
const char* MlsChannelName(std::uint8_t channel);

// Starts the backend named on the command line (or `fallback` when none was named) and
// says plainly when the virtual lab stands in for the board.
std::unique_ptr<HardwareSession> StartCliHardware(const GlobalOptions& global,
                                                  const std::string& fallback = "");

// One measurement with the settings on the board in force; the document carries the
// data, the settings stamped with the date and the unsmoothed magnitude curve.
MlsDocument MeasureMls(const TMlsSettings& s, bool autorange);

// The export options an MLS response takes (also a sweep's linear response): --mode 0|1|2,
// --view impulse|step|schroeder|etc, and for the interchange formats --ppo, --displayed,
// --gated, --mode and --step. Out-of-range values throw UsageError.
int MlsExportModeOption(const CommandArgs& args);
MlsExportView MlsExportViewOption(const CommandArgs& args);
MlsFileExportOptions MlsFileExportOptionsOf(const CommandArgs& args);

// A few lines about a measurement for the terminal.
void PrintMlsSummary(const MlsDocument& doc, const std::string& path);

}  // namespace vorn::cli
