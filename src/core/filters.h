#pragma once
// Filter design (bilinear transform, fractional-octave band-pass), the 21-tap low-pass FIR
// used before decimation, and sine/cosine lookups in a power-of-two table.

#include <array>
#include <cstdint>

namespace vorn {

constexpr int kMaxBilinearCoefficients = 33;

// Maps the analog polynomial num/den (n ascending coefficients in s, n <= 33) to digital
// coefficients in ascending powers of z^-1 by s = (1 - z^-1)/(1 + z^-1) (the caller passes
// prewarped frequencies). digitalDen[0] = 1 on return.
void BilinearTransform(int n, const double* analogNum, const double* analogDen, double* digitalNum,
                       double* digitalDen);

struct BandpassCoefficients {
  std::array<double, 7> b;
  std::array<double, 7> a;
};
// Sixth-order band-pass (third-order Butterworth prototype) around fc (Hz), `octaves` wide,
// for sample rate fs.
BandpassCoefficients DesignBandpass(double fs, double octaves, double fc);
// Runs the band-pass once over x[0..n-1] in place: direct form, six delayed states starting
// at zero (a[0] = 1). The recursion is carried in double precision.
void ApplyBandpass(const BandpassCoefficients& c, float* x, int n);

// 21-tap windowless low-pass at fc applied in place to n samples treated as one period;
// output i is centred on input i + 10. Results are rounded and saturated to 16 bits.
void FirLowpass21(std::int16_t* x, int n, double fs, double fc);

// table[mask & round((mask + 1) * phase / 2pi)], phase in radians, mask = table size - 1.
float TableSin(const float* table, int mask, double phase);
// The entry a quarter table later than TableSin's.
float TableCos(const float* table, int mask, double phase);
// Fills table[0..size-1] with sin(2 pi i / size).
void MakeSineTable(int size, float* table);

}  // namespace vorn
