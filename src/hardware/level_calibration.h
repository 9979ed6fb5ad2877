#pragma once
// The board's level calibration: a 1031.25 Hz test tone through the front end's in-out loop
// finds the generator amplitude at which the reference comparator trips (the full-scale
// output), then measures every recording gain step, every input range, the output pad and
// the 64 output attenuation steps. The results become the gain tables of the board and are
// written to cal/levpci.cal at the end.
//
// The procedure always ends: the reference search is bounded, so a comparator that never
// changes state ends it with ComparatorStuckText. A calibration that fails (no board, a
// stuck comparator, a device that stops delivering, a file that cannot be written) or is
// stopped puts the previous gain tables, input range, output level and switches back and
// leaves the previous file as it was.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "hardware/level_calibration_file.h"

namespace vorn {

inline constexpr const char* kLevelCalibrationText = "Proceeding with Level Calibration .....";
inline constexpr const char* kLevelReferenceText =
    "Proceeding with Level Calibration .....\n\rChecking against voltage reference";
inline constexpr const char* kLevelInputText =
    "Proceeding with Level Calibration .....\n\rCalibrating input gains";
inline constexpr const char* kLevelOutputText =
    "Proceeding with Level Calibration .....\n\rCalibrating output gains";

inline constexpr const char* kComparatorStuckText =
    "The voltage reference comparator of the box never changed state, so the output level "
    "cannot be found. The level calibration was stopped; the previous calibration stays in "
    "force. Check the box and its connection.";
inline constexpr const char* kNoBoardText =
    "The level calibration needs the measurement board and its box; they are not present.";
inline constexpr const char* kLevelStoppedText =
    "The level calibration was stopped; the previous calibration stays in force.";

// Why a level calibration ended without a result (the text is for the user).
class LevelCalibrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LevelCalibrationCallbacks {
  // Progress: percent and one of the four texts above.
  std::function<void(int percent, const std::string& text)> progress;
  // Asked between measurements: true stops the calibration (as a failure).
  std::function<bool()> stop;
  // A generic interface only (interface_calibration.h): the cable prompt, true to go on;
  // and the voltmeter reading typed by the user, nothing to cancel. Without them the
  // program's dialogs ask (ShowMessage, AskText).
  std::function<bool(const std::string& text)> confirm;
  std::function<std::optional<std::string>(const std::string& text)> ask;
};

// The test tone's level on channel A: four 532-sample captures, each the magnitude of bin 11
// of the 512-point transform of samples 20 ... 531, 200 ms apart; their mean / 512. A sine
// of peak a (counts) reads a / 2.
double MeasureLevel();

// The 512-sample test tone round(sin(2 pi 11 i / 512) * A * 32767).
void BuildTestTone(double amplitude, std::int16_t* samples);

// Runs the calibration on the board of the session in force (on a generic interface, its
// user-assisted calibration: RunInterfaceLevelCalibration), leaves the new tables in
// force and in the file, and returns them. Throws LevelCalibrationError (or AudioError for
// a device that stopped delivering) after putting the previous state back.
TLevelCalibration RunLevelCalibration(const LevelCalibrationCallbacks& callbacks = {});

}  // namespace vorn
