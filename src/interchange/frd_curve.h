#pragma once
// FRD and ZMA points as a curve of a frequency graph, so a file from another tool can be
// drawn beside a measurement or be the impedance a Thiele-Small computation starts from.

#include <filesystem>

#include "graph/model/curve_record.h"
#include "interchange/frd.h"

namespace vorn {

// What a frequency file holds, from its extension: ".zma" an impedance, anything else a
// response.
bool IsImpedanceFile(const std::filesystem::path& path);
// Whether a file is an FRD or ZMA file, by its extension (any case).
bool IsFrequencyFile(const std::filesystem::path& path);

// The magnitude (or, with `phase`, the phase in degrees) of `table` on the 2048-point log
// grid from its first to its last frequency, interpolated linearly over log frequency, on
// the left scale, shown. The unit is Ohm for an impedance, dB for a response, degrees for a
// phase. Throws InterchangeError for a phase the file does not have on every line, or for
// a table of a single frequency (no span to draw).
TCurveRecord CurveFromFrd(const FrdTable& table, bool impedance, bool phase);

}  // namespace vorn
