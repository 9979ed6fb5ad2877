#pragma once
// How the phase of a response is shown: as measured, its minimum-phase counterpart, or the
// excess phase (measured minus minimum). The value is stored in settings records.

#include <cstdint>

namespace vorn {

enum PhaseMode : std::uint8_t { kPhaseNormal = 0, kPhaseMinimum = 1, kPhaseExcess = 2 };

}  // namespace vorn
