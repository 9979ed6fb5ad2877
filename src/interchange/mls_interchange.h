#pragma once
// MLS measurements in the interchange formats: the response as FRD (dB) or ZMA (ohm)
// points on a log grid, the impulse as samples for a WAV file.

#include <vector>

#include "interchange/frd.h"
#include "mls/mls_file.h"

namespace vorn {

// Magnitude and wrapped phase at `per_octave` points per octave from the measurement's
// start frequency to the end of its log grid. Magnitude in dB as the window draws it (dBV
// for VRMS), or in ohm for an impedance; phase as the measurement's phase mode
// shows it. `as_displayed` applies the measurement's smoothing, else none.
std::vector<FrdPoint> MlsResponsePoints(const MlsDocument& doc, int per_octave, bool as_displayed);

// The impulse response: the whole record, or the gated part with its window applied
// (the samples the spectrum is computed from).
std::vector<float> MlsImpulseSamples(const MlsDocument& doc, bool gated);

// A comment naming the measurement for the head of an exported file.
std::string MlsExportComment(const MlsDocument& doc, bool impedance);

}  // namespace vorn
