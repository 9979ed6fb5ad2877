// The level calibration file "cal/levpci.cal", read into the board as at start-up.

#include "fuzz_support.h"
#include "hardware/level_calibration_file.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  fuzz::WriteInput(LevelCalibrationPath(), {data, size});
  LoadLevelCalibration();
  return 0;
}
