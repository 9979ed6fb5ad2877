#pragma once
// A tone of one volt rms and what the analyser reads of it through the installed backend:
// how the tests prove that a calibrated level is right end to end.

#include <cmath>

#include "fft/fft_analyser.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"

namespace vorn::test {

// Plays 1 V rms (as the levels stand) at 1031.25 Hz, the centre of bin 88 of a block of 4096
// at 48 kHz, with the input on `input_range`. StopGenerator() ends it.
inline void PlayOneVoltTone(int input_range) {
  Board().InputRange = input_range;
  SetInputRange(input_range);
  const auto one_volt = static_cast<float>(20.0 * std::log10(1.0 / 0.775));
  Board().OutputLevel = one_volt;
  SetOutputLevel(one_volt);
  PlaySine(1031.25f, 0.0f, 0.0f);
}

// The analyser's reading of the tone's bin, volts rms, one rectangular block of 4096.
inline double AnalyserVolts() {
  FftAnalyser a;
  a.Edited().Window = kFftRectangular;
  a.Edited().AvgMode = kFftAvgLin;
  a.Edited().TargetAverages = 1;
  a.Edited().Size = 4096;
  ApplyFrequencyRange(a.Edited());
  a.Start();
  for (int pass = 0; pass < 100 && a.IsRunning(); ++pass) {
    ActiveBackend().clock->SleepMs(0.9 * 1000.0 * 4096 / 48000);
    a.ProcessPass();
  }
  return std::sqrt(a.Shown(0)[88]);  // 1031.25 Hz
}

}  // namespace vorn::test
