/*
 * Builds the ordered calibration steps and runs them. The level calibration is fixed in place,
 * while the sine and MLS procedures come in as callbacks. Each step reports through the same
 * progress callback, and its name is recorded once it returns. The first std::exception stops the
 * run and records that step's name and message.
 */
#include "hardware/calibration_sequence.h"

#include <exception>

#include "hardware/level_calibration.h"

namespace vorn {

std::vector<CalibrationStep> CalibrationSteps(std::function<void(const CalibrationProgress&)> sine,
                                              std::function<void(const CalibrationProgress&)> mls) {
  std::vector<CalibrationStep> steps;
  steps.push_back({"level", [](const CalibrationProgress& progress) {
                     // The level calibration gets the shared progress callback and an empty stop
                     // callback.
                     RunLevelCalibration({.progress = progress, .stop = {}});
                   }});
  steps.push_back({"sine", std::move(sine)});
  steps.push_back({"mls", std::move(mls)});
  return steps;
}

CalibrationOutcome RunCalibrationSequence(const std::vector<CalibrationStep>& steps,
                                          const CalibrationProgress& progress) {
  CalibrationOutcome out;
  for (const CalibrationStep& step : steps) {
    try {
      step.run(progress);
    } catch (const std::exception& e) {
      out.failed_step = step.name;
      out.message = e.what();
      return out;
    }
    // A step's name is added only after it returns without throwing.
    out.completed.push_back(step.name);
  }
  return out;
}

}  // namespace vorn
