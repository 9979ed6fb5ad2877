// MLS calibration files "cal/mls<fs>_<order>.cal". The first input byte picks the size
// (orders outside 12 ... 17 included), the second the rate; the rest is the file.

#include "fuzz_support.h"
#include "mls/mls_calibration_file.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  if (size < 2) return 0;
  const int order = data[0] % 20;
  static constexpr std::uint16_t kRates[] = {48000, 24000, 12000, 8000};
  const std::uint16_t fs = kRates[data[1] % 4];
  fuzz::WriteInput(MlsCalibrationPath(fs, order), {data + 2, size - 2});
  ReadMlsCalibration(fs, order);
  return 0;
}
