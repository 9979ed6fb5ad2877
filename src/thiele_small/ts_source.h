#pragma once
// Impedance curves from measurement files, for the "FileData" source of the T&S window
// and for vorn-cli ts.

#include <filesystem>
#include <string>
#include <vector>

#include "thiele_small/ts_curve.h"

namespace vorn {

// The kind of impedance file a name says, by its extension in any case.
enum class TSImpedanceFileKind { Mls, Sine, Other };  // .mlsi, .sini, anything else
TSImpedanceFileKind ImpedanceFileKindOf(const std::filesystem::path& path);

// The impedance magnitude curve of an MLS (.mlsi) or stepped-sine (.sini) impedance file,
// chosen by the extension in any case. Throws FileError with the reason for any other file,
// a damaged one, one not measured in Ohm, or one whose curve is not an impedance magnitude
// on a logarithmic axis. `notes` receives the file's notes text.
TSImpedanceCurve ReadImpedanceCurveFile(const std::filesystem::path& path,
                                        std::string* notes = nullptr);

// The comment of parameters computed from curves with these notes: the VIRTUAL LAB mark of
// the first source the virtual lab made, so simulated parameters are never taken for a
// driver's; empty when every source was measured.
std::string TsCommentOfSources(const std::vector<std::string>& source_notes);

}  // namespace vorn
