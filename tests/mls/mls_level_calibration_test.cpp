// The MLS level on the virtual lab's own board, whose gains are a few percent off the
// nominal design: an excitation of 1 V rms through a wire reads wrong before the level
// calibration and right after. The level of an MLS is its chip amplitude; the impulse of a
// wire peaks at kUnitPulse / kMlsReferenceChip times it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/mls_sequence.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/level_calibration.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_deconvolve.h"
#include "mls/mls_engine.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(MlsOnTheLabBoard, OneVoltReadsOneVoltAfterTheLevelCalibration) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "sim", .dut = "wire", .noise = 0});
  VirtualLab* lab = CurrentVirtualLab();
  // The chips are kMlsAmplitude * SignalScale counts, a full-scale sine 32767: the level
  // at which the chips are 1 V.
  const float one_volt = static_cast<float>(
      20.0 * std::log10(32767.0 / (std::numbers::sqrt2 * kMlsAmplitude) / 0.775));
  auto measure = [&] {
    Board().InputRange = 1;
    SetInputRange(1);
    Board().OutputLevel = one_volt;
    SetOutputLevel(one_volt);
    TMlsSettings s;
    s.Size = 16384;
    s.WindowStop = s.Size - 1;
    TMlsEngine e;
    e.MeasureOnce(s);
    int chip = 0;
    for (std::int16_t v : e.excitation) chip = std::max(chip, std::abs(static_cast<int>(v)));
    // What the board really puts out (volts per count at the output times the chip), and
    // what the impulse says of it.
    const double out = chip * lab->OutputGain() * std::numbers::sqrt2 / 32767.0;
    const double read = e.arrays.peak_impulse * kMlsReferenceChip / kUnitPulse;
    return std::pair{out, read};
  };
  const auto [out_before, read_before] = measure();
  EXPECT_GT(std::abs(out_before - 1.0), 0.01);
  EXPECT_GT(std::abs(read_before / out_before - 1.0), 0.01);

  RunLevelCalibration();
  const auto [out, read] = measure();
  EXPECT_NEAR(out, 1.0, 0.005);
  EXPECT_NEAR(read, 1.0, 0.005);
}

}  // namespace
}  // namespace vorn
