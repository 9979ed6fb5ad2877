#pragma once
// JSON text of T&S parameter blocks, shared by `ts --json` and `info` of .sml files.

#include <string>

#include "thiele_small/ts_params.h"

namespace vorn::cli {

// {"Fs": ..., "Fs Added Mass": ..., ...}: every float of the block by its report name.
std::string TsParametersJson(const TTSParams& p);
// {"rms_ohm", "rms_percent", "from_hz", "to_hz", "refined"}, or null without figures.
std::string TsFitJson(const TSFitQuality& q);
// {"manufacturer", "model", "date", "parameters", "fit"}.
std::string TsBlockJson(const TTSParams& p);

}  // namespace vorn::cli
