#pragma once
// The state files of the two graph controls: everything a graph shows, so a window can
// close and reopen with the same picture. Frequency graph: 65740 bytes; time graph: 65.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "graph/model/curve_record.h"

namespace vorn {

inline constexpr std::size_t kFreqGraphStateSize = 65740;
inline constexpr std::size_t kLinGraphStateSize = 65;
inline constexpr int kDisplayRecords = 8;  // main, overlays 1..5, upper and lower limit

struct TFreqGraphState {
  std::array<TCurveRecord, kDisplayRecords> Records{};
  float XMin = 0, XMax = 0, DefaultXMin = 0, DefaultXMax = 0;
  float LeftMin = 0, LeftMax = 0, RightMin = 0, RightMax = 0, LeftSpan = 0, RightSpan = 0;
  std::uint8_t OverlayGroup = 1, ScaleGroup = 1, ZoomGroup = 1, Zoomed = 0;
  friend bool operator==(const TFreqGraphState&, const TFreqGraphState&) = default;
};

struct TLinGraphState {
  std::int32_t SampleCount = 0, WindowStart = 0, WindowStop = 0;
  float DataTime0 = 0, DataTime1 = 0;
  std::uint8_t CurveDrawn = 0, CurvePresent = 0;
  float TimeMin = 0, TimeMax = 0, YMin = 0, YMax = 0, YSpan = 0;
  std::uint8_t Zoomed = 0;
  friend bool operator==(const TLinGraphState&, const TLinGraphState&) = default;
};

std::vector<std::uint8_t> EncodeFreqGraphState(const TFreqGraphState& s);
// Throws FileError unless the data is exactly one state of the right size.
TFreqGraphState DecodeFreqGraphState(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodeLinGraphState(const TLinGraphState& s);
TLinGraphState DecodeLinGraphState(std::span<const std::uint8_t> data);

// File forms; writes are atomic, reads throw FileError on a missing or foreign file.
void SaveFreqGraphState(const std::filesystem::path& path, const TFreqGraphState& s);
TFreqGraphState LoadFreqGraphState(const std::filesystem::path& path);
void SaveLinGraphState(const std::filesystem::path& path, const TLinGraphState& s);
TLinGraphState LoadLinGraphState(const std::filesystem::path& path);

}  // namespace vorn
