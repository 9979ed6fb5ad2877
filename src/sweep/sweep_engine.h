#pragma once
// The log-sweep measurement on the board: one sweep played and captured per pass at the
// generator's output level, lined up by the calibrated round trip or a loop-back
// reference on channel B, averaged over passes, deconvolved once all passes are in and
// scaled to volts. Reports through callbacks, never through widgets.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sweep/sweep_deconvolve.h"
#include "sweep/sweep_result.h"
#include "sweep/sweep_settings.h"

namespace vorn {

struct SweepCallbacks {
  // 0 before a pass (stop polling the box), 1 after it.
  std::function<void(int)> timer_enable;
  // The input range changed by autoranging (index -4..4).
  std::function<void(int)> input_range_shown;
  // After each pass but the last; pass number from 1.
  std::function<void(int)> pass_done;
};

class TSweepEngine {
 public:
  TSweepResult result;
  bool data_present = false;  // a measurement or a file is loaded
  bool autorange = false;     // the main window's "Input Gain AutoRange"
  bool overload = false;      // the last pass's capture peaked above 32700
  int pass_latency = 0;       // frames the last pass's alignment took out
  SweepCallbacks callbacks;

  // One pass: plays the sweep at the generator's output level, captures, lines the
  // capture up (alignment of the settings) and puts the measurement channel's samples,
  // in the excitation's counts, into `aligned` (plan.Total() samples). Throws
  // std::invalid_argument for settings SweepSettingsProblem refuses, AudioError when the
  // device fails.
  void MeasurePass(const TSweepSettings& s, std::vector<float>& aligned);
  // The result of a mean capture: deconvolution, separation, the scale to volts.
  TSweepResult Analyse(const TSweepSettings& s, std::span<const float> aligned);
  // The excitation and inverse filter of the settings (made once per plan and level).
  const SweepInverse& InverseFor(const TSweepSettings& s);
  const std::vector<std::int16_t>& Excitation() const { return excitation_; }

 private:
  std::vector<std::int16_t> excitation_;
  std::vector<std::int16_t> capture_;
  std::unique_ptr<SweepInverse> inverse_;
  double inverse_amplitude_ = 0.0;
  std::vector<float> scratch_;
};

// A measurement taken a pass at a time, so a window can run its events between passes
// and give up at any of them: the engine's result changes only when the last pass is in.
class SweepAveraging {
 public:
  // Checks the settings (std::invalid_argument with the dialog's text).
  SweepAveraging(TSweepEngine& engine, const TSweepSettings& s);
  // Runs the next pass; returns true once the result is in the engine.
  bool Step();
  bool Done() const { return done_ >= passes_; }
  int Passes() const { return passes_; }
  int PassesDone() const { return done_; }
  const TSweepSettings& Settings() const { return s_; }

 private:
  TSweepEngine& engine_;
  TSweepSettings s_;
  int passes_;
  int done_ = 0;
  bool any_overload_ = false;
  std::vector<float> pass_;
  std::vector<double> acc_;
};

// All passes at once (vorn-cli, tests).
void MeasureSweep(TSweepEngine& engine, const TSweepSettings& s);

// Counts of a capture to the MLS impulse scale: what multiplies a response deconvolved to
// a unit pulse so that it reads as an MLS impulse of the same device at the same level.
double SweepImpulseScale(const TSweepSettings& s);

}  // namespace vorn
