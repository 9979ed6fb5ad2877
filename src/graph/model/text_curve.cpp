/*
 * Turns a header line followed by frequency and value lines into a curve record. Lines are split
 * off one by one and two numbers read from each; reading stops at an unreadable line, a zero
 * frequency, one above the top limit, or the line cap. The ascending run of the data is resampled
 * onto log-spaced frequencies from the first to the last one read. The unit comes from words in
 * the header, else the caller's previous unit; ReadTextCurve only loads the bytes and hands them
 * to ParseTextCurve.
 */
#include "graph/model/text_curve.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/complex.h"
#include "files/record_io.h"
#include "graph/model/scaling.h"

namespace vorn {

namespace {

// No newline here, as lines are already split on it.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// One number of a line, skipping the blanks before it; false when none stands there.
bool NextNumber(std::string_view& line, float& out) {
  std::size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i < line.size() && line[i] == '+') ++i;  // from_chars takes no plus sign
  const char* first = line.data() + i;
  const char* last = line.data() + line.size();
  const auto [end, ec] = std::from_chars(first, last, out);
  if (ec != std::errc() || end == first) return false;
  // The prefix dropped is measured from the line's start, so blanks, sign and digits all go and
  // the next call starts after this number.
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  return true;
}

}  // namespace

std::uint8_t TextCurveUnit(std::string_view header, std::uint8_t previous) {
  std::uint8_t unit = previous;
  // Each match overrides the earlier ones, so the last listed word found wins; e.g. a header
  // holding both "dBV" and "dB " ends as kUnitDb. The space in "dB " keeps it from matching inside
  // the other words.
  const std::pair<const char*, std::uint8_t> words[] = {{"dBV", kUnitDbv},
                                                        {"dBSPL", kUnitDbspl},
                                                        {"dBu", kUnitDbu},
                                                        {"dBRel", kUnitDbrel},
                                                        {"dB ", kUnitDb}};
  for (const auto& [word, code] : words) {
    if (header.find(word) != std::string_view::npos) unit = code;
  }
  return unit;
}

std::optional<TCurveRecord> ParseTextCurve(std::string_view text, std::uint8_t previous_unit) {
  // Each call takes text up to the next newline; a last line without one is still returned, and
  // nothing after a final newline counts as a line.
  auto next_line = [&text](std::string_view& line) {
    if (text.empty()) return false;
    const std::size_t nl = text.find('\n');
    line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    return true;
  };
  std::string_view header;
  // The first line is always the header, even if it holds numbers; only empty text fails here.
  if (!next_line(header)) return std::nullopt;
  std::vector<float> freqs, values;
  std::string_view line;
  while (static_cast<int>(freqs.size()) < kTextCurveLines && next_line(line)) {
    float f = 0, v = 0;
    if (!NextNumber(line, f) || !NextNumber(line, v)) break;  // a read error ends the data
    freqs.push_back(f);
    values.push_back(v);
    // The line that ends reading at the top frequency is kept, so last may exceed the limit.
    if (f > kTextCurveTopFrequency || f == 0.0f) break;
  }
  if (freqs.empty()) return std::nullopt;
  const float first = freqs.front(), last = freqs.back();
  // first must be positive for the log spacing and not above the last value read; NaN fails both
  // tests.
  if (!(first > 0.0f) || !(first <= last) || !std::isfinite(last)) return std::nullopt;
  TCurveRecord r;
  // The data must ascend for the interpolation; a line going back ends the usable part.
  std::size_t n = 1;
  while (n < freqs.size() && freqs[n] >= freqs[n - 1]) ++n;
  // Each target is the previous one times ratio, from first towards last, while Resample gets only
  // the first n input points, the ascending run: e.g. 20, 100, 1000, 500 gives n = 3.
  const float ratio = LogStepRatio(kCurvePoints, last, first);
  std::vector<float> targets(kCurvePoints);
  float x = first;
  for (int i = 0; i < kCurvePoints; ++i, x *= ratio) targets[static_cast<std::size_t>(i)] = x;
  Resample(static_cast<int>(n), freqs.data(), values.data(), kResampleLogLinear, kCurvePoints,
           targets.data(), r.Points.data());
  // Axis 0 is the left scale.
  r.Axis = 0;
  r.XKind = kXLog;
  r.UnitCode = TextCurveUnit(header, previous_unit);
  r.FirstX = first;
  r.LastX = last;
  r.Offset = 0;
  r.Shown = 1;
  return r;
}

std::optional<TCurveRecord> ReadTextCurve(const std::filesystem::path& path,
                                          std::uint8_t previous_unit) {
  std::vector<std::uint8_t> bytes;
  // A FileError from ReadFileBytes becomes an empty result; other exceptions pass through.
  try {
    // 2049 lines of two numbers fit many times over.
    bytes = ReadFileBytes(path, 4u << 20);
  } catch (const FileError&) {
    return std::nullopt;
  }
  // The bytes are read in place as chars; the vector outlives the parse because it is local to
  // this call.
  return ParseTextCurve(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        previous_unit);
}

}  // namespace vorn
