// FFT measurement files: current .fft files and the version-4 ".FFT" narrow-band and
// ".rta" band files, decoded and opened into an analyser. The first input byte picks the
// extension; the rest is the file.

#include "fft/fft_file.h"
#include "fft/fft_analyser.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  if (size < 1) return 0;
  static const char* const kExtensions[] = {".fft", ".FFT", ".rta", ".RTA"};
  const std::string ext = kExtensions[data[0] % 4];
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    ClassifyFftFile(bytes);
    DecodeFftFile(bytes, ext);
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / ("in" + ext);
  fuzz::WriteInput(path, bytes);
  FftAnalyser a;
  try {
    if (OpenFftFile(a, path)) a.RebuildDisplays();
  } catch (const FileError&) {
  }
  return 0;
}
