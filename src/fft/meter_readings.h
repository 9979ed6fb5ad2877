#pragma once
// The multi-meter's five readings, computed from one power spectrum of the analyser
// (V^2 per bin, bins 0 ... N/2 used): sound pressure, voltage, frequency, THD and IMD.

#include <cstdint>
#include <span>
#include <string_view>

namespace vorn {

// Weighting magnitudes (not squared) at f Hz.
double CWeighting(double f);
double AWeighting(double f);

// Pressure in "dBSPL", "dBA" or "dBC" for a microphone of `sens_mv_per_pa`; any other
// unit gives 0.
double PressureReading(std::span<const float> p, double df, std::string_view unit,
                       double sens_mv_per_pa);
// Voltage in "Vrms", "mVrms", "dBV", "dBu", "dBRel" or "dBR(A)" (`ref_db` for the two
// relative units); any other unit gives 0.
double VoltageReading(std::span<const float> p, double df, std::string_view unit, double ref_db);
// Interpolated frequency of the largest bin; `window` is the analyser's window code.
double FrequencyReading(std::span<const float> p, double df, std::uint8_t window);
// Total harmonic distortion in "%" or "dB".
double ThdReading(std::span<const float> p, std::string_view unit);
// Intermodulation distortion of the two largest tones in "%" or "dB".
double ImdReading(std::span<const float> p, std::string_view unit);

}  // namespace vorn
