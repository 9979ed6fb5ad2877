#pragma once
// What the MLS window does with processes, without the window: the current process record,
// the "Execute Process" state, the history, and the unprocessed state kept in
// "TEMP/mlssaveproc.dat" so that switching the process off gives back exactly the data as
// measured or loaded. The window calls it at its tool button, its toggle and each new
// result.

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"
#include "processing/process_engine.h"
#include "processing/process_history.h"

namespace vorn {

// The results the host works on: the running settings and the arrays of the MLS window.
struct MlsProcessData {
  TMlsSettings& running;
  TMlsSettings& edited;
  TMlsArrays& arrays;
};

class MlsProcessHost {
 public:
  TProcessRecord current;  // what the tools show and "Execute Process" applies
  ProcessHistory history;
  ProcessPlace place;

  bool ExecuteOn() const { return execute_on_; }

  // "Processing Tools" pressed: with processing off the data as they are become the
  // unprocessed state and the history starts again.
  void BeginTools(const MlsProcessData& d);
  // Applies the current record (the tools' OK): on success the record goes into the next
  // history slot and processing is on. A failure leaves data, history and state alone.
  ProcessOutcome ApplyFromTools(const MlsProcessData& d);
  // "Execute Process" pressed: the data as they are are saved, then processed; a process
  // that fails leaves processing off. Returns the outcome.
  ProcessOutcome SwitchOn(const MlsProcessData& d);
  // "Execute Process" released: the unprocessed state comes back (relative flag cleared).
  // False when there was nothing to restore.
  bool SwitchOff(const MlsProcessData& d);
  // A new measurement or file: with processing on it is saved as the unprocessed state and
  // processed. With processing off nothing happens (ok).
  ProcessOutcome NewData(const MlsProcessData& d);
  // The gate or window changed (markers moved, window type): with processing on the
  // unprocessed impulse is gated again and the process re-applied to it, so that a process
  // of the time data is never applied twice. With processing off the data are gated again.
  ProcessOutcome Regate(const MlsProcessData& d, const TMlsSettings& gate);
  // The unit changed for the next measurement: processing stops and the last history entry
  // is cleared.
  void UnitChanged();
  // Forgets the state (a new window, tests).
  void Reset();

 private:
  ProcessOutcome Run(const MlsProcessData& d);
  bool execute_on_ = false;
};

// The process-wide host of the MLS window.
MlsProcessHost& MlsProcessing();

}  // namespace vorn
