#pragma once
// The MLS measurement: one excitation-capture pass on the board (at 48 kHz, with the
// sequence held and filtered for the lower rates), the impulse formed from the capture and
// scaled to volts, averaging, and the spectrum step with the stored calibration. The
// engine owns the result arrays; it reports through callbacks, never through widgets.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"
#include "mls/mls_spectrum.h"

namespace vorn {

// The chip amplitude at the start-up output factor: a capture equal to the excitation at
// this amplitude is the unit pulse.
inline constexpr double kMlsReferenceChip = 13260.0;

struct MlsCallbacks {
  // Like WM_TIMER_ENABLE: 0 before a pass (stop polling the box), 1 after it.
  std::function<void(int)> timer_enable;
  // The input range changed by autoranging (index -4..4, shown as 10 x index " dB").
  std::function<void(int)> input_range_shown;
  // After each averaging pass but the last (the window shows "Waiting for OK" in manual
  // averaging); pass number from 1.
  std::function<void(int)> pass_done;
  // Progress of the calibration procedure: percent and text.
  std::function<void(int, const std::string&)> progress;
  // Like WM_LEVELS_REFRESH: the board's range or level was changed by the engine.
  std::function<void()> levels_changed;
};

class TMlsEngine {
 public:
  TMlsArrays arrays;
  std::vector<std::int16_t> excitation, capture;
  bool overload = false;      // a capture peak above 32700 (in any pass of an average)
  bool data_present = false;  // a measurement or a file is loaded
  bool autorange = false;     // the main window's "Input Gain AutoRange"
  // The last spectrum step converted to Ohm without a calibration of its rate and size:
  // the result is not an impedance (kUncalibratedImpedanceText says so).
  bool uncalibrated_impedance = false;
  MlsCallbacks callbacks;

  // Sizes the arrays for the settings' N and the buffers for (N - 1) * b samples.
  void Prepare(const TMlsSettings& s);
  // The buffers alone; the result arrays are left as they are. Throws for settings that
  // cannot be measured.
  void PrepareBuffers(const TMlsSettings& s);
  // One pass: excitation, play and capture (with autoranging), decimation, impulse formed
  // and scaled into arrays.impulse_re (impulse_im cleared).
  void MeasureOnce(const TMlsSettings& s);
  // One pass as MeasureOnce, the impulse (N samples) going into `impulse`; the result
  // arrays are not touched.
  void MeasurePass(const TMlsSettings& s, std::vector<float>& impulse);
  // `s.averages` passes averaged (one when below 2) into arrays.impulse_re, all at once.
  void MeasureAveraged(const TMlsSettings& s);
  // The spectrum step with the calibration file of the settings' rate and size.
  void ComputeSpectrum(const TMlsSettings& s);
  // MeasureAveraged then ComputeSpectrum.
  void Measure(const TMlsSettings& s);
};

// What one count of a capture is in volts (pascals for dBSPL, through the microphone of
// the channel) on the input range in force.
double CaptureVoltsPerCount(std::uint8_t unit, std::uint8_t channel);

// One averaged measurement taken a pass at a time, so that a window can run its events
// between passes and give up at any of them. The engine's result arrays change only when
// the last pass is in: an averaging that is abandoned leaves the previous result whole.
class MlsAveraging {
 public:
  // Checks the settings (throws as Prepare does) and sizes the engine's buffers.
  MlsAveraging(TMlsEngine& engine, const TMlsSettings& s);
  // Runs the next pass; after each pass but the last the engine's pass_done callback is
  // told. Returns true once the mean of all passes is in the engine's arrays (the impulse
  // with impulse_im cleared, its peak, data_present).
  bool Step();
  bool Done() const { return done_ >= passes_; }
  int Passes() const { return passes_; }
  int PassesDone() const { return done_; }
  const TMlsSettings& Settings() const { return s_; }

 private:
  void Commit(const std::vector<float>& mean);

  TMlsEngine& engine_;
  TMlsSettings s_;
  int passes_;
  int done_ = 0;
  bool any_overload_ = false;
  std::vector<float> pass_;
  std::vector<double> acc_;
};

// The 20 calibration files (48, 24, 12 and 8 kHz x 4k ... 64k): measures the loop through
// the box's loop switches at input range 0 and output level 0 dB, stores kMlsCalibrationScale x
// the impulse's spectrum per rate and size, and puts the board back as it was. Returns the
// files written.
std::vector<std::string> RunMlsCalibration(TMlsEngine& engine);

// Text of the calibration progress window for one step.
std::string CalibrationStepText(int n_size, std::uint16_t fs);

}  // namespace vorn
