#pragma once
// The measurement windows this program is built with, registered for as long as the
// object lives: the program holds one for its whole run, and a test for its own scope,
// so no window stays registered behind it.

namespace vorn {

class TechniqueWindows {
 public:
  TechniqueWindows();
  ~TechniqueWindows();
  TechniqueWindows(const TechniqueWindows&) = delete;
  TechniqueWindows& operator=(const TechniqueWindows&) = delete;
};

}  // namespace vorn
