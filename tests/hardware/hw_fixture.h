#pragma once
// Shared setup of the hardware tests: the virtual lab with an exact (noise-free) chain on an
// ideal board (its gains exactly the nominal ones the default tables describe), so the
// acquisition path is checked sample for sample.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/run_mode.h"
#include "hardware/virtual_lab.h"

namespace vorn::test {

class SimLab : public ::testing::Test {
 protected:
  // A fresh session: range 0, level 0 dBu, default tables.
  void StartLab(const std::string& dut) {
    HardwareOptions o;
    o.backend = "sim";
    o.dut = dut;
    o.noise = 0;
    o.ideal_board = true;
    session_ = std::make_unique<HardwareSession>(o);
    ASSERT_EQ(session_->ErrorCode(), 0);
    lab_ = CurrentVirtualLab();
    ASSERT_NE(lab_, nullptr);
  }
  void TearDown() override { session_.reset(); }
  // Output pad on, no attenuation, range -2: the full-scale output equals the full-scale
  // input, so a wire returns every sample unchanged.
  void UnityLoop() {
    SetPlaybackAttenuation(0);
    SetOutputPad(true);
    Board().InputRange = -2;
    SetInputRange(-2);
  }

  std::unique_ptr<HardwareSession> session_;
  VirtualLab* lab_ = nullptr;
};

// A sine of `cycles` whole periods in n samples.
inline std::vector<std::int16_t> Sine(std::size_t n, int cycles, double amplitude) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<std::int16_t>(std::lround(
        amplitude * std::sin(2 * std::numbers::pi * cycles * static_cast<double>(i) / n)));
  return s;
}

// The complex amplitude (peak) of bin k of n samples.
inline std::complex<double> Bin(const std::int16_t* x, std::size_t n, int k) {
  std::complex<double> acc = 0;
  for (std::size_t i = 0; i < n; ++i)
    acc += static_cast<double>(x[i]) *
           std::polar(1.0, -2 * std::numbers::pi * k * static_cast<double>(i) / n);
  return acc * (2.0 / static_cast<double>(n));
}

}  // namespace vorn::test
