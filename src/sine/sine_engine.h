#pragma once
// The stepped-sine measurement: the process-wide settings copies and results, and a sweep
// that runs one step per call (the whole playback at once when continuous) so that a window
// can run its events between steps. A sweep keeps its partial results to itself and
// changes the engine's results only when complete; a user stop restores the running
// settings and leaves the previous results whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mls/mls_spectrum.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"
#include "sine/sine_settling.h"

namespace vorn {

// A recorded peak above this colours the window red.
inline constexpr int kSinOverloadPeak = 32700;
// The fixed input offset F0 in samples of the board family this program was built for;
// the window (and the command line) set it to 0, since the acquisition already removes
// the latency it measures.
inline constexpr int kSinBuiltInInputOffset = 70;

struct SinCallbacks {
  // Like WM_TIMER_ENABLE: 0 before the board is used, 1 after.
  std::function<void(int)> timer_enable;
  // The input range reached by autoranging (index -4 ... 4).
  std::function<void(int)> input_range_shown;
  // Before each step: its frequency (and the step index and count).
  std::function<void(float, int, int)> step_started;
  // Playback starts (true) and ends (false).
  std::function<void(bool)> playing;
};

class TSinEngine {
 public:
  TSinSettings edited, running;  // the built-in defaults are TSinSettings{}
  TSinStepTable steps;
  TSinResults results;
  bool data_present = false;
  bool overload = false;                      // a recorded peak above 32700 in the last sweep
  bool autorange = false;                     // the main window's "Input Gain AutoRange"
  int input_offset = kSinBuiltInInputOffset;  // F0, samples
  bool use_calibration = true;  // divide by cal/sinpci.cal and cal/sins.cal when present
  bool calibrated = false;      // the last sweep found the fundamental calibration
  SinCallbacks callbacks;
};

// The engine of the program (settings, results and dump survive the window).
TSinEngine& SinEngine();

// One sweep. Construction is the Go command's start: the edited settings (date and dBRel
// reference stamped) become the running settings, a copy of the previous ones kept for an
// abort; the plan, the step table and the stimulus are made. A calibration sweep stamps
// nothing and leaves the engine's results alone when it completes (RawTables has them).
enum class SinSweepKind { Measurement, Calibration };
class SinSweep {
 public:
  explicit SinSweep(TSinEngine& engine, SinSweepKind kind = SinSweepKind::Measurement);
  SinSweep(const SinSweep&) = delete;
  SinSweep& operator=(const SinSweep&) = delete;
  // Restores the running settings when the sweep was neither completed nor stopped.
  ~SinSweep();

  // Runs the next piece: the auto delay (when on) first, then one step (stepped) or the
  // whole playback (continuous). Returns true once the sweep is complete and its results
  // are the engine's (computed, calibrated, converted).
  bool Step();
  // The user's stop between steps: the running settings return to the copy and the
  // previous results stay. Nothing once complete.
  void Stop();
  // Runs every remaining piece.
  void RunToEnd();

  bool Done() const { return done_; }
  bool Stopped() const { return stopped_; }
  int StepsDone() const { return next_; }
  int StepCount() const { return table_.Count; }
  const TSinStepTable& Table() const { return table_; }
  const std::vector<std::int16_t>& Capture() const { return capture_; }
  // Samples played so far (every burst of every step, the auto delay's tone aside): the
  // sweep's length on the board's clock.
  std::size_t PlayedSamples() const { return played_; }
  // Fills the tables from the capture without calibration, impedance or commit (the
  // calibration procedure uses the raw fundamental).
  TSinResults RawTables() const;

 private:
  void AutoDelay();
  void OneStep();
  void Continuous();
  void Commit();
  void Open();
  void Notify(int on);

  TSinEngine& e_;
  SinSweepKind kind_;
  TSinSettings previous_running_, previous_edited_;
  TSinStepTable table_;
  std::vector<std::size_t> offsets_;
  std::vector<std::int16_t> stimulus_, capture_, play_, record_;
  float amplitude_ = 1.0f;
  bool delay_done_ = false;
  bool opened_ = false;
  bool any_overload_ = false;
  int next_ = 0;
  std::size_t played_ = 0;
  SinSettling settling_;
  bool done_ = false, stopped_ = false;
};

}  // namespace vorn
