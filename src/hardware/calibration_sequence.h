#pragma once
// The Calibration command's procedures in their order: the level calibration of the board,
// then the sinusoidal calibration, then the MLS calibration. Each writes its own files
// under cal/ and reports its own progress texts and percentages. The sequence stops at the
// first procedure that fails: the later ones measure through the gains the earlier ones
// found.

#include <functional>
#include <string>
#include <vector>

namespace vorn {

using CalibrationProgress = std::function<void(int percent, const std::string& text)>;

struct CalibrationStep {
  std::string name;  // "level", "sine", "mls"
  // Runs the procedure, reporting through the progress callback; throws on failure.
  std::function<void(const CalibrationProgress&)> run;
};

// The steps of the whole sequence: the level calibration, then `sine` (the sinusoidal
// calibration) and `mls` (the MLS calibration) - the windows' own procedures in the
// program, the engines' in vorn-cli.
std::vector<CalibrationStep> CalibrationSteps(std::function<void(const CalibrationProgress&)> sine,
                                              std::function<void(const CalibrationProgress&)> mls);

struct CalibrationOutcome {
  std::vector<std::string> completed;  // names of the steps that ran to their end
  std::string failed_step;             // empty when every step completed
  std::string message;                 // why it failed
  bool Ok() const { return failed_step.empty(); }
};

CalibrationOutcome RunCalibrationSequence(const std::vector<CalibrationStep>& steps,
                                          const CalibrationProgress& progress);

}  // namespace vorn
