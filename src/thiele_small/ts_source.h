#pragma once
// Impedance curves from measurement files, for the "FileData" source of the T&S window
// and for vorn-cli ts.

#include <filesystem>

#include "thiele_small/ts_curve.h"

namespace vorn {

// The impedance magnitude curve of an MLS impedance file (.mlsi). Stepped-sine files
// (.sini) are refused with a message saying they cannot be read yet. Throws FileError
// with the reason for any other file, a damaged one, or one whose curve is not an
// impedance magnitude on a logarithmic axis.
TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path);

}  // namespace vorn
