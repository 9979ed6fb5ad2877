#pragma once
// A reference curve from a text file: a header line, then lines of frequency and value. It
// becomes a 2048-point log-frequency curve record, its unit taken from the header's words.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "graph/model/curve_record.h"

namespace vorn {

// Lines of data read at most.
inline constexpr int kTextCurveLines = 2048;
// A frequency above this ends the reading (the line itself is kept).
inline constexpr float kTextCurveTopFrequency = 22388.0f;

// The unit code a header names: 1 for "dBV", then 3 "dBSPL", 2 "dBu", 4 "dBRel", 8 "dB "
// (tested in this order, a later match wins); `previous` when none matches.
std::uint8_t TextCurveUnit(std::string_view header, std::uint8_t previous);

// The curve of `text`, or nothing when it holds no usable curve (the first frequency not
// positive or above the last one read). The record is on the left scale, log spaced from
// the first frequency to the last one read, shown, with `previous_unit` replaced by the
// header's unit.
std::optional<TCurveRecord> ParseTextCurve(std::string_view text, std::uint8_t previous_unit);
// The same for a file; nothing also when the file cannot be read.
std::optional<TCurveRecord> ReadTextCurve(const std::filesystem::path& path,
                                          std::uint8_t previous_unit);

}  // namespace vorn
