#pragma once
// The LCR meter: a component between the generator output (149.65 ohm source) and input
// A. Each reading plays a sine of one of 34 frequencies, demodulates the voltage across the
// component at that frequency, turns the divider into the complex impedance and, for
// capacitors and inductors, moves through the frequencies until the voltage lies near
// 80 mV. One reading is one synchronous play-and-capture cycle of a quarter second: the
// window runs one per tick. No Qt.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/complex.h"

namespace vorn {

inline constexpr int kLcrSteps = 34;
inline constexpr int kLcrStartStep = 13;  // 1000 Hz
inline constexpr int kLcrTableSize = 16384;
inline constexpr double kLcrSourceOhms = 149.65;
// The voltage across the component the step search aims at, and its window.
inline constexpr double kLcrTargetVolts = 0.08;
inline constexpr double kLcrLowVolts = 0.075;
inline constexpr double kLcrHighVolts = 0.1125;

// One frequency of the list: b whole periods in c samples.
struct LcrStep {
  float Freq = 0.0f;         // exact frequency, 48000 / (c / b)
  float Period = 0.0f;       // c / b samples
  std::int32_t Block = 0;    // 2c samples
  std::int32_t Periods = 0;  // 2b periods in the block
  std::int32_t Total = 0;    // c, the samples of b periods
};

// The list at 48000 samples per second, index 0 the highest frequency (19953 Hz nominal),
// index 13 1000 Hz, index 33 10 Hz.
const std::array<LcrStep, kLcrSteps>& LcrSteps();

// One record of the sinusoidal calibration: the chain's complex response at a frequency.
struct LcrCalPoint {
  float Freq = 0.0f;
  float Re = 1.0f;
  float Im = 0.0f;
};

// The correction of measured voltages, looked up per step frequency.
class LcrCalibration {
 public:
  LcrCalibration() = default;
  explicit LcrCalibration(std::vector<LcrCalPoint> points);
  bool Loaded() const { return !points_.empty(); }
  // The record whose frequency is the first not below `freq` (the last one above the top);
  // nothing when none is loaded or the record cannot divide (zero, not finite).
  std::optional<TComplex> At(float freq) const;

 private:
  std::vector<LcrCalPoint> points_;
};

// Where the meter gets the sinusoidal calibration (the records of cal/sinpci.cal) and the
// sinusoidal analysis delay (samples) from. Without a source the voltages stay uncorrected
// and the delay is 0.
void SetLcrCalibrationSource(std::function<std::vector<LcrCalPoint>()> source);
void SetLcrAnalysisDelaySource(std::function<int()> source);

// What one reading yields from the voltage V across the component.
struct LcrEvaluation {
  float value = 0.0f;   // in the unit asked for
  int step_change = 0;  // added to the step index (before clamping)
};
// The reading of `parameter` (resistance, capacitance, inductance) in `unit` from V (rms
// volts, complex), the generator's rms voltage and the step's exact frequency.
LcrEvaluation EvaluateLcr(TComplex v, double vout, double freq, int parameter,
                          std::string_view unit);

// The demodulated complex amplitude (sample units, half the peak) of the n = Block samples
// at x over the step's 2b periods, by table lookup.
TComplex DemodulateLcr(const std::int16_t* x, const LcrStep& step, const float* table);

// Writes the tone of a step into `play` (room for 48000 samples): whole blocks of 2c
// samples at `scale` (full-scale peak times the output's fine scale), repeated at least four
// times and to 9600 samples, then silence to the cycle's end. Returns the cycle's length
// (at least 12000 samples) and the number of blocks.
struct LcrTone {
  std::size_t length = 0;
  std::size_t blocks = 0;
};
LcrTone BuildLcrTone(const LcrStep& step, const float* table, double scale, std::int16_t* play);

class LcrMeter {
 public:
  // Builds the table and the list, loads the calibration, sets the output level to 0 dBu
  // and the input range to 0, and starts at step 13.
  void Start();
  void Stop();
  bool Running() const { return running_; }

  // One synchronous measurement at a step: the rms voltage across the component.
  TComplex Measure(int step);
  // A reading for the meter's tick: measures at the current step, evaluates and moves the
  // step. `unit` as the parameter's unit record holds it.
  float Reading(int parameter, std::string_view unit);

  int Step() const { return step_; }
  void SetStep(int step);
  // The exact frequency of the last reading's step.
  float Frequency() const { return LcrSteps()[static_cast<std::size_t>(step_used_)].Freq; }
  // |V| of the last reading.
  float LastVolts() const { return last_volts_; }
  bool Calibrated() const { return calibration_.Loaded(); }
  const std::vector<float>& Table() const { return table_; }

 private:
  std::vector<float> table_;
  LcrCalibration calibration_;
  int step_ = kLcrStartStep;
  int step_used_ = kLcrStartStep;
  float last_volts_ = 0.0f;
  bool running_ = false;
};

}  // namespace vorn
