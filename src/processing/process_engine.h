#pragma once
// ExecuteProcess for both techniques: the current process record applied to the MLS
// spectrum (N complex bins of the gated spectrum, with the impulse for the operations that
// change the time data) or to the stepped-sine point table. A refused or failed process
// shows its message through ShowMessage and leaves the data exactly as they were.

#include <filesystem>

#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"
#include "processing/process_record.h"
#include "processing/sin_points.h"

namespace vorn {

inline constexpr const char* kInvalidInputText = "Invalid Input Values";
inline constexpr const char* kZeroSenseText = "Sensing resistance cannot be 0";
inline constexpr const char* kTransitionLowText = "Transition Frequency lower than Frequency Range";
inline constexpr const char* kFrequencyRangeText = "Frequency out of range";
inline constexpr const char* kBandwidthRangeText = "Bandwidth out of range";

// What a process did, for the hosting window.
struct ProcessOutcome {
  bool ok = false;                 // applied (or nothing to do)
  bool relative = false;           // the result is a ratio of two responses: Y label "dB"
  bool time_data_changed = false;  // the impulse changed too (MLS filter and calculators)
  bool unit_ohm = false;           // the calculators turned the result into an impedance
};

// Where a reference named without a reachable folder is looked for.
struct ProcessPlace {
  std::filesystem::path data_folder;
};

// Applies `r` to the MLS result measured with `running` (whose unit becomes Ohm after the
// calculators). Nothing happens, successfully, for code 0 or arrays without data.
ProcessOutcome ExecuteMlsProcess(const TProcessRecord& r, TMlsSettings& running, TMlsArrays& a,
                                 const ProcessPlace& place);

// Applies `r` to a stepped-sine point table (unit Ohm after the calculators).
ProcessOutcome ExecuteSinProcess(const TProcessRecord& r, SinProcessTable& t,
                                 const ProcessPlace& place);

}  // namespace vorn
