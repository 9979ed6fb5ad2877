#pragma once
// The main window's level arithmetic and texts: output level and input full scale
// stepping with their limits.

#include <string>

namespace vorn {

constexpr float kMinOutputLevel = -90.0f;
constexpr float kMaxOutputLevel = 12.0f;
constexpr int kMinInputRange = -4;
constexpr int kMaxInputRange = 4;

// Level + delta, held within -90..+12 dB.
float StepOutputLevel(float level, float delta);
// Index + delta, held within -4..+4 (the full scale is index x 10 dBV).
int StepInputRange(int index, int delta);

std::string OutputLevelText(float level);  // "-12.5 dB"
std::string InputRangeText(int index);     // "-20 dBV"

}  // namespace vorn
