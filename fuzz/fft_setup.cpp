// The analyser's setup file "fftpci.stp", and the analyser taking up what it read.

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/data_root.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(DataPath(kFftSetupFile), {data, size});
  FftAnalyser a;
  if (LoadFftSetup(a)) {
    a.Adopt();
    a.RebuildDisplays();
  }
  return 0;
}
