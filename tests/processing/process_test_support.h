#pragma once
// MLS results made from a known impulse, and their files, for the processing tests.

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>

#include "mls/mls_file.h"
#include "mls/mls_spectrum.h"

namespace vorn::test {

struct MlsData {
  TMlsSettings s;
  TMlsArrays a;
};

// Settings of size n at rate fs with the whole impulse gated, rectangular window.
inline TMlsSettings MlsSettingsFor(int n, std::uint16_t fs, std::uint8_t unit = kMlsDbv) {
  TMlsSettings s;
  SetMlsRate(s, fs);
  SetMlsSize(s, n);
  s.WindowStart = 0;
  s.WindowStop = n - 1;
  s.Window = kWinRectangular;
  s.Unit = unit;
  return s;
}

// The result whose impulse is impulse(k), k = 0..n-1, gated and transformed.
inline MlsData MakeMls(const TMlsSettings& s, const std::function<float(int)>& impulse) {
  MlsData d{s, {}};
  d.a.Resize(s.Size);
  for (int k = 0; k < s.Size; ++k) d.a.impulse_re[k] = impulse(k);
  d.a.RecomputePeak();
  GateAndWindow(d.a, d.s);
  ForwardSpectrum(d.a);
  return d;
}

// A damped resonance: a response with magnitude and phase that change over the band.
inline float Ringing(int k, double fs, double f0, double decay_ms, double amp) {
  const double t = k / fs;
  return static_cast<float>(amp * std::exp(-t * 1000.0 / decay_ms) *
                            std::cos(2.0 * std::acos(-1.0) * f0 * t));
}

inline std::filesystem::path SaveMls(const std::filesystem::path& path, const MlsData& d) {
  MlsDocument doc;
  doc.settings = d.s;
  doc.arrays = d.a;
  return SaveMlsFile(path, doc);
}

inline std::complex<double> Bin(const TMlsArrays& a, int k) {
  return {a.spectrum_re[k], a.spectrum_im[k]};
}

}  // namespace vorn::test
