#pragma once
// Curves on the 2048-point log grid as the points of an FRD or ZMA file, and the checks
// every export to those formats makes: the one piece both the MLS and the sinusoidal
// exports go through.

#include <string>
#include <string_view>
#include <vector>

#include "graph/model/curve_record.h"
#include "interchange/frd.h"

namespace vorn {

// Magnitude and phase at `per_octave` points per octave from the grid's first frequency
// (FirstX) to its last point, one grid ratio below LastX; both curves lie on the same grid.
// Values are interpolated linearly between grid points; `phase` is unwrapped (so that
// interpolating never crosses a wrap) and comes out wrapped into -180 ... 180 degrees.
std::vector<FrdPoint> GridCurvePoints(const TCurveRecord& magnitude, const TCurveRecord& phase,
                                      int per_octave);

// Throws InterchangeError when the file kind (`zma`) does not hold the measurement
// (`impedance`): a ZMA of a response, an FRD of an impedance; or when the density lies
// outside 48 ... 384 points per octave.
void CheckFrequencyFileExport(bool zma, bool impedance, int per_octave);

// The head of an exported file: "<title> <name>" ("measurement" for an unnamed one), the
// column names (dB in `db_unit`, or ohm for an impedance) and the notes.
std::string FrequencyFileComment(std::string_view title, std::string_view name, bool impedance,
                                 std::string_view db_unit, std::string_view notes);

}  // namespace vorn
