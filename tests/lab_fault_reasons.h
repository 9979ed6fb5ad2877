#pragma once
// What a measurement says when one of the virtual lab's audio faults ends it: the start of
// its message.

#include <string>

#include "hardware/audio.h"

namespace vorn::test {

inline std::string AudioFaultReason(const std::string& fault) {
  // A device that has gone says so, one that lost samples says that; the others have only
  // stopped delivering.
  if (fault.starts_with("unplug")) return kDeviceGoneText;
  if (fault.starts_with("overrun")) return kStreamGapText;
  return "The audio device stopped delivering samples";
}

}  // namespace vorn::test
