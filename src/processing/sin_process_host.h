#pragma once
// What the stepped-sine window does with processes, without the window: the current
// process record, "Execute Process", the history and the unprocessed copy in
// "TEMP/sinsaveproc.dat" (the running settings record as the window stores it, and the
// fundamental table). The window passes its settings record as bytes and its results as a
// point table; the host sets the processed and relative marks the record keeps at offsets
// 76 and 77, and the unit at offset 19 follows the table. The sweep's limits and resolution
// (offsets 8, 12, 16) decide which reference files fit the table.

#include <array>
#include <cstdint>

#include "processing/process_engine.h"
#include "processing/process_history.h"
#include "processing/saved_unprocessed.h"
#include "processing/sin_points.h"

namespace vorn {

struct SinProcessData {
  std::array<std::uint8_t, kSinSettingsBytes>& settings;  // the running settings record
  SinProcessTable& table;                                 // its unit is the record's
};

inline constexpr std::size_t kSinFreqMaxOffset = 8;
inline constexpr std::size_t kSinFreqMinOffset = 12;
inline constexpr std::size_t kSinResolutionOffset = 16;
inline constexpr std::size_t kSinUnitOffset = 19;
inline constexpr std::size_t kSinProcessedOffset = 76;
inline constexpr std::size_t kSinRelativeOffset = 77;

// Applies `r` to the results and marks the record: unit, processed, relative. The command
// line applies a process so, without the window's history and unprocessed copy.
ProcessOutcome ApplySinProcess(const TProcessRecord& r, const SinProcessData& d,
                               const ProcessPlace& place);

class SinProcessHost {
 public:
  TProcessRecord current;
  ProcessHistory history;
  ProcessPlace place;

  bool ExecuteOn() const { return execute_on_; }

  // "Processing Tools": unprocessed results are saved first and the history starts again.
  void BeginTools(const SinProcessData& d);
  // The tools' OK: applied; on success stored in the next history slot, marks set, on.
  ProcessOutcome ApplyFromTools(const SinProcessData& d);
  // "Execute Process" pressed / released.
  ProcessOutcome SwitchOn(const SinProcessData& d);
  bool SwitchOff(const SinProcessData& d);
  // A new sweep or a file: with processing on, saved and processed (unless the record
  // says the results are already processed).
  ProcessOutcome NewData(const SinProcessData& d);
  // The unit changed: processing is reset.
  void Reset();

 private:
  ProcessOutcome Run(const SinProcessData& d);
  bool execute_on_ = false;
};

// The process-wide host of the sinusoidal window.
SinProcessHost& SinProcessing();

}  // namespace vorn
