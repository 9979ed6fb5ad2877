#pragma once
// The sweep's harmonic distortion as a text table: one line per step of the log grid,
// the fundamental's frequency and harmonics 2nd ... 5th in dB below the fundamental
// ("-" where a harmonic is not measured).

#include <filesystem>
#include <string>

#include "sweep/sweep_file.h"

namespace vorn {

// Every `step`-th point (1, 2, 4 ... 64) of the 2048-point grid of the view's span.
std::string SweepDistortionText(const SweepDocument& d, int step);
void ExportSweepDistortion(const SweepDocument& d, int step, const std::filesystem::path& out);

}  // namespace vorn
