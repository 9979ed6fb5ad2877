#pragma once
// Stepped-sine measurements in the interchange formats: the fundamental as FRD (dB) or ZMA
// (ohm) points on the same log grid as the MLS export, written through the one path that
// vorn-cli export and the sinusoidal window's Export Data share.

#include <filesystem>
#include <string>
#include <vector>

#include "interchange/frd.h"
#include "sine/sine_file.h"

namespace vorn {

// Magnitude and wrapped phase of the fundamental at `per_octave` points per octave from its
// first measured frequency to the end of its log grid (just below the last). Magnitude in
// dB as the window draws it (dBV for VRMS, the unit's offset added), or in ohm for an
// impedance. Unsmoothed, or with `as_displayed` smoothed as the window draws both curves.
// Empty for a measurement without results.
std::vector<FrdPoint> SinResponsePoints(const SinMeasurement& m, int per_octave,
                                        bool as_displayed = false);

// A comment naming the measurement for the head of an exported file.
std::string SinExportComment(const SinMeasurement& m);

// Writes the fundamental (SinResponsePoints) to `out` atomically as a ZMA file (`zma`) or an FRD
// file. Throws InterchangeError when the format does not hold this measurement (a ZMA of a
// response, an FRD of an impedance), the density lies outside 48 ... 384 points per octave or the
// measurement holds no results; FileError when the file cannot be written.
void WriteSinFrequencyFile(const SinMeasurement& m, bool zma, const std::filesystem::path& out,
                           int per_octave, bool as_displayed = false);

}  // namespace vorn
