#pragma once
// The sampling rates every technique measures at, and the frequency span a logarithmic
// axis takes at a rate. Records store the 48 kHz span as their default.

#include <array>
#include <cstdint>

namespace vorn {

// In the order the settings dialogs list them.
inline constexpr std::array<std::uint16_t, 4> kSampleRates = {48000, 24000, 12000, 8000};

constexpr bool IsSampleRate(long fs) {
  for (std::uint16_t r : kSampleRates)
    if (fs == r) return true;
  return false;
}

// The default span of the log axis: fs / 2400 ... 0.4654 fs.
constexpr float LogSpanStart(float fs) {
  return fs / 2400.0f;
}
constexpr float LogSpanStop(float fs) {
  return fs * 0.4654f;
}
// The span the records hold before any rate is applied (48 kHz, stored as written here).
inline constexpr float kDefaultStartFreq = 20.0f;
inline constexpr float kDefaultStopFreq = 22339.2f;

}  // namespace vorn
