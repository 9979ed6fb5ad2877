#pragma once
// One curve of a frequency graph: 2048 single-precision points with the x range they span,
// the scale they belong to, their unit and display flags. The same 8212-byte block is the
// unit of graph data, graph state files, the curve clipboard and measurement files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "files/record_layout.h"

namespace vorn {

inline constexpr int kCurvePoints = 2048;
inline constexpr std::size_t kCurveRecordSize = 8212;

// Values of TCurveRecord::UnitCode.
enum : std::uint8_t {
  kUnitVrms = 0,
  kUnitDbv = 1,
  kUnitDbu = 2,
  kUnitDbspl = 3,
  kUnitDbrel = 4,
  kUnitOhm = 5,
  kUnitDegrees = 6,
  kUnitMs = 7,
  kUnitDb = 8,
};

// What each unit code is called on axes, lists, exports and information texts.
inline constexpr const char* kUnitNames[] = {"VRMS", "dBV", "dBu", "dBSPL", "dBRel",
                                             "Ohm",  "Deg", "ms",  "dB"};
// The name of a unit code; "?" for a code outside the table.
constexpr const char* UnitName(std::uint8_t code) {
  return code < std::size(kUnitNames) ? kUnitNames[code] : "?";
}

// Values of TCurveRecord::XKind (and of a graph's XMode).
enum : std::uint8_t { kXLog = 0, kXLin = 1 };

struct TCurveRecord {
  std::array<float, kCurvePoints> Points{};  // point i lies at LogPointX/LinPointX of i
  std::uint8_t Axis = 0;                     // 0 left scale, 1 right scale
  std::uint8_t UnitCode = 0;
  std::uint8_t XKind = kXLog;
  float FirstX = 0.0f;  // x of point 0 (Hz)
  float LastX = 0.0f;   // where point 2048 would lie
  std::uint8_t Drawn = 0;
  std::uint8_t Shown = 0;
  float Offset = 0.0f;  // added to every point when plotted

  // An x range that does not ascend marks an empty record (NaN counts as empty too).
  bool IsEmpty() const { return !(FirstX < LastX); }

  friend bool operator==(const TCurveRecord&, const TCurveRecord&) = default;
};

// Bytes 8195 and 8206..8207 are reserved and written as zero.
// clang-format off
inline constexpr auto kCurveRecordLayout = RecordLayout<TCurveRecord, kCurveRecordSize>(
    Row(0, &TCurveRecord::Points),
    Row(8192, &TCurveRecord::Axis),
    Row(8193, &TCurveRecord::UnitCode),
    Row(8194, &TCurveRecord::XKind),
    Row(8196, &TCurveRecord::FirstX),
    Row(8200, &TCurveRecord::LastX),
    Row(8204, &TCurveRecord::Drawn),
    Row(8205, &TCurveRecord::Shown),
    Row(8208, &TCurveRecord::Offset));
// clang-format on

inline void WriteCurveRecord(RecordWriter& w, const TCurveRecord& r) {
  kCurveRecordLayout.Write(w, r);
}

// Reads one record at the reader's position; throws FileError when fewer than 8212 bytes
// remain.
inline TCurveRecord ReadCurveRecord(RecordReader& rd) {
  if (!rd.Has(kCurveRecordSize)) throw FileError("curve record truncated: 8212 bytes needed");
  return kCurveRecordLayout.Read(rd);
}

}  // namespace vorn
