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

// clang-format off
inline constexpr auto kFreqGraphStateLayout = RecordLayout<TFreqGraphState, kFreqGraphStateSize>(
    Row<record_coding::ArrayOf<record_coding::Nested<kCurveRecordLayout>, kDisplayRecords>>(
        0, &TFreqGraphState::Records),
    Row(65696, &TFreqGraphState::XMin),
    Row(65700, &TFreqGraphState::XMax),
    Row(65704, &TFreqGraphState::DefaultXMin),
    Row(65708, &TFreqGraphState::DefaultXMax),
    Row(65712, &TFreqGraphState::LeftMin),
    Row(65716, &TFreqGraphState::LeftMax),
    Row(65720, &TFreqGraphState::RightMin),
    Row(65724, &TFreqGraphState::RightMax),
    Row(65728, &TFreqGraphState::LeftSpan),
    Row(65732, &TFreqGraphState::RightSpan),
    Row(65736, &TFreqGraphState::OverlayGroup),
    Row(65737, &TFreqGraphState::ScaleGroup),
    Row(65738, &TFreqGraphState::ZoomGroup),
    Row(65739, &TFreqGraphState::Zoomed));

// Offset 0 held the address of the owner's sample buffer; it is stored as zero, as are the
// other bytes between the rows.
inline constexpr auto kLinGraphStateLayout = RecordLayout<TLinGraphState, kLinGraphStateSize>(
    Row(4, &TLinGraphState::SampleCount),
    Row(8, &TLinGraphState::WindowStart),
    Row(12, &TLinGraphState::WindowStop),
    Row(20, &TLinGraphState::DataTime0),
    Row(24, &TLinGraphState::DataTime1),
    Row(28, &TLinGraphState::CurveDrawn),
    Row(29, &TLinGraphState::CurvePresent),
    Row(32, &TLinGraphState::TimeMin),
    Row(36, &TLinGraphState::TimeMax),
    Row(40, &TLinGraphState::YMin),
    Row(44, &TLinGraphState::YMax),
    Row(56, &TLinGraphState::YSpan),
    Row(64, &TLinGraphState::Zoomed));
// clang-format on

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
