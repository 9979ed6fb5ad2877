#pragma once
// Mapping of a power spectrum (V^2 per bin, N bins) onto the 2048 points of a display
// curve, in dB: logarithmic narrow band, linear narrow band with zoom, and 1/3- or
// 1/6-octave bands. Dense regions keep the largest bin per point (narrow peaks survive);
// octave bands are power sums drawn as flat steps. Buffers are reused between calls, so a
// running analyser allocates nothing per pass.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

inline constexpr int kDisplayPoints = 2048;
using DisplayCurve = std::array<float, kDisplayPoints>;

// The smallest i >= 1 with (i + 1) / i <= q: above bin i the bins are denser than the
// display points.
int CrossoverBin(double q);

class SpectrumMapper {
 public:
  // Logarithmic narrow band over the analysis range f1 ... f2.
  void MapLog(std::span<const float> d, double fs, double f1, double f2, float offset,
              DisplayCurve& out);

  // Linear narrow band. The shown range is x1 ... x2 when `zoomed`, else 0 ... f2.
  void MapLinear(std::span<const float> d, double fs, double f2, bool zoomed, double x1, double x2,
                 float offset, DisplayCurve& out);

  // Octave bands (`sixth` false: 1/3 octave, true: 1/6 octave) over f1 ... f2.
  void MapOctave(std::span<const float> d, double fs, double f1, double f2, bool sixth,
                 float offset, DisplayCurve& out);

 private:
  void Nearest(int n_src, int n_dst, DisplayCurve& out, int first_dst);
  std::vector<float> xs_, ys_, xt_, yt_;
  // The display frequencies of the last logarithmic mapping, reused while f1, f2 and the
  // number of sparse points stay the same.
  std::vector<float> log_xt_;
  double log_f1_ = 0.0, log_f2_ = 0.0;
};

// Hold on display values (octave axes) or spectra (narrow band): maximum or minimum per
// point unless `reset` (the first block after a fresh start), else a plain copy.
void ApplyHold(std::span<float> held, std::span<const float> fresh, bool max_hold, bool min_hold,
               bool reset);

}  // namespace vorn
