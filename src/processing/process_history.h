#pragma once
// The last processes a window applied: 11 slots of process records, filled in turn (1 to
// 11, then again from 1). The number of the slot last filled is what the MLS settings record
// keeps at its process-count field.

#include <array>

#include "processing/process_engine.h"
#include "processing/process_record.h"

namespace vorn {

struct ProcessHistory {
  static constexpr int kSlots = 11;
  std::array<TProcessRecord, kSlots> Slots{};
  int Count = 0;  // the slot filled last, 1..11; 0 when empty

  void Clear() { *this = ProcessHistory{}; }
  // Stores r in the next slot and returns that slot's number.
  int Push(const TProcessRecord& r) {
    Count = Count % kSlots + 1;
    Slots[Count - 1] = r;
    return Count;
  }
};

// "Execute Process" pressed in a hosting window: without data processing is simply on;
// with data they are saved as the unprocessed state and processed, and processing stays on
// only when the process succeeded.
template <typename Save, typename Run>
ProcessOutcome SwitchProcessingOn(bool& on, bool has_data, Save save, Run run) {
  on = !has_data;
  if (!has_data) return {.ok = true};
  save();
  const ProcessOutcome o = run();
  on = o.ok;
  return o;
}

}  // namespace vorn
