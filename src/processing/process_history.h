#pragma once
// The last processes a window applied: 11 slots of process records, filled in turn (1 to
// 11, then again from 1). The number of the slot last filled is what the MLS settings record
// keeps at its process-count field.

#include <array>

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

}  // namespace vorn
