#pragma once
// Impedance curves from measurement files, for the "FileData" source of the T&S window
// and for vorn-cli ts.

#include <filesystem>
#include <string>
#include <vector>

#include "thiele_small/ts_curve.h"

namespace vorn {

// The impedance magnitude curve of an MLS impedance file (.mlsi) or of a ZMA file from
// another tool (.zma; no notes). Stepped-sine files
// (.sini) are refused with a message saying they cannot be read yet. Throws FileError
// with the reason for any other file, a damaged one, or one whose curve is not an
// impedance magnitude on a logarithmic axis. `notes` receives the file's notes text.
TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path,
                                        std::string* notes = nullptr);

// The comment of parameters computed from curves with these notes: the VIRTUAL LAB mark of
// the first source the virtual lab made, so simulated parameters are never taken for a
// driver's; empty when every source was measured.
std::string TsCommentOfSources(const std::vector<std::string>& source_notes);

}  // namespace vorn
