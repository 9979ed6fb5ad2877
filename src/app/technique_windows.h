#pragma once
// Registers the measurement windows this program is built with.

namespace vorn {

void RegisterTechniqueWindows();

}  // namespace vorn
