/*
 * Steps are clamped to the limits, not rejected: StepOutputLevel(11.5, 1) gives 12,
 * StepInputRange(4, 1) stays 4, and InputRangeText(-2) gives "-20 dBV".
 */
#include "app/levels.h"

#include <algorithm>
#include <cstdio>

namespace vorn {

float StepOutputLevel(float level, float delta) {
  return std::clamp(level + delta, kMinOutputLevel, kMaxOutputLevel);
}

int StepInputRange(int index, int delta) {
  return std::clamp(index + delta, kMinInputRange, kMaxInputRange);
}

std::string OutputLevelText(float level) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f dB", static_cast<double>(level));
  return buf;
}

std::string InputRangeText(int index) {
  return std::to_string(index * 10) + " dBV";
}

}  // namespace vorn
