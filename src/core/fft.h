#pragma once
// The radix-2 transform on parallel real and imaginary single arrays, its inverse, and
// the sine/cosine twiddle tables it reads (cached on disk per size as TABLES/sc_<order>.tab).

#include <filesystem>
#include <vector>

namespace vorn {

// Smallest and largest transform sizes with a twiddle cache file.
constexpr int kMinTransformSize = 16;
constexpr int kMaxTransformSize = 131072;

// Forward transform in place: X[k] = sum x[n] e^(-i 2 pi k n / N), unscaled, natural-order
// output. N a power of two >= 2; SinTable/CosTable hold sin/cos(2 pi k / N), k < N/2.
// Runs a vectorised path where the processor allows; results equal FFTReference to
// single-precision rounding.
void FFT(int N, float* Re, float* Im, const float* SinTable, const float* CosTable);
// The plain decimation-in-frequency loop followed by BitReverse, kept as the reference the
// fast path is checked against.
void FFTReference(int N, float* Re, float* Im, const float* SinTable, const float* CosTable);
// Negates Im, then FFT. Re ends as N times the real part of the inverse transform, Im as
// minus N times its imaginary part (nothing is scaled or conjugated back).
void InverseFFT(int N, float* Re, float* Im, const float* SinTable, const float* CosTable);
// The bit-reversal permutation FFTReference applies at its end.
void BitReverse(int N, float* Re, float* Im);

// Computes SinTable[k] = sin(2 pi k/N), CosTable[k] = cos(2 pi k/N), k < N/2, in extended
// precision.
void MakeTwiddles(int N, float* SinTable, float* CosTable);
// Reads sc_<log2 N>.tab from the table folder, or computes the tables and writes that file
// when it is missing, unreadable or not a valid table of this size. Without a table folder
// the tables are computed and nothing is written. A file that cannot be written is ignored.
void LoadTwiddles(int N, float* SinTable, float* CosTable);

// The TABLES folder of the data root; empty disables the disk cache.
void SetTableFolder(std::filesystem::path folder);
std::filesystem::path TableFolder();
// The cache file of size N inside folder ("sc_12.tab" for N = 4096).
std::filesystem::path TwiddleFilePath(const std::filesystem::path& folder, int N);

// Tables of one size, loaded once per process.
struct Twiddles {
  int N = 0;
  std::vector<float> Sin, Cos;
};
// The process-wide tables of size N (LoadTwiddles on first use; thread-safe).
const Twiddles& TwiddlesFor(int N);

}  // namespace vorn
