// The analyser's temporary dump "TEMP/fftdump.dat" that carries its data to the next window.

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/data_root.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(DataPath(kFftDumpFile), {data, size});
  FftAnalyser a;
  ReadFftDump(a);
  return 0;
}
