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
  // Let pending events run (between averaging passes).
  std::function<void()> pump_events;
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
  MlsImpedanceBoard board;  // QC box model, sense resistance (output level read live)
  MlsCallbacks callbacks;

  // Sizes the arrays for the settings' N and the buffers for (N - 1) * b samples.
  void Prepare(const TMlsSettings& s);
  // One pass: excitation, play and capture (with autoranging), decimation, impulse formed
  // and scaled into arrays.impulse_re (impulse_im cleared).
  void MeasureOnce(const TMlsSettings& s);
  // `s.averages` passes averaged (one when below 2) into arrays.impulse_re.
  void MeasureAveraged(const TMlsSettings& s);
  // The spectrum step with the calibration file of the settings' rate and size.
  void ComputeSpectrum(const TMlsSettings& s);
  // MeasureAveraged then ComputeSpectrum.
  void Measure(const TMlsSettings& s);
};

// The 20 calibration files (48, 24, 12 and 8 kHz x 4k ... 64k): measures the loop through
// the box's loop switches at input range 0 and output level 0 dB, stores kMlsCalibrationScale x
// the impulse's spectrum per rate and size, and puts the board back as it was. Returns the
// files written.
std::vector<std::string> RunMlsCalibration(TMlsEngine& engine);

// Text of the calibration progress window for one step.
std::string CalibrationStepText(int n_size, std::uint16_t fs);

}  // namespace vorn
