/*
 * Reads and writes FRD-style text tables. ParseFrd walks the text line by line and skips blank and
 * comment lines, taking a sensitivity only from comments before the first point. It splits each
 * data line with Columns and converts each column with Number, which throws through Fail with the
 * line number. ReadFrdFile limits the file size, reads the file whole and puts the file name in
 * front of any parse error. FormatFrd writes the same layout with comment lines marked "* " so
 * ParseFrd skips them, WriteFrdFile stores that text atomically, and LogGridFrequencies builds the
 * log-spaced frequencies that exports sample curves at.
 */
#include "interchange/frd.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "files/record_io.h"

namespace vorn {
namespace {

[[noreturn]] void Fail(int line, const std::string& reason) {
  throw InterchangeError("line " + std::to_string(line) + ": " + reason);
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

// The columns of a data line, split at blanks, tabs and commas.
std::vector<std::string> Columns(std::string_view line) {
  std::vector<std::string> cols;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !IsSeparator(line[j])) ++j;
    // Runs of separators count as one, so "100,  -3.2" gives two columns and no empty column is
    // ever produced.
    if (j > i) cols.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return cols;
}

double Number(const std::string& text, int line, const char* what) {
  // errno is cleared first so that an ERANGE left by an earlier call cannot fail this number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole column must be used: strtod stops "12dB" at 'd', and the line fails here.
  if (text.empty() || *end != '\0')
    Fail(line, std::string(what) + " \"" + text + "\" is not a number");
  // strtod accepts "inf" and "nan", and overflow sets ERANGE, so both are rejected here.
  if (!std::isfinite(v) || errno == ERANGE) Fail(line, std::string(what) + " is not finite");
  return v;
}

// "Sens Factor =-1.378dB, SERNO: 1234567" -> -1.378.
std::optional<double> SensitivityIn(std::string_view line) {
  std::string lower(line);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The search runs on a lowercased copy of the same length, so its positions index the original
  // line too, and "SENS" or "Sens" both match.
  const std::size_t at = lower.find("sens");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t eq = lower.find('=', at);
  if (eq == std::string::npos) return std::nullopt;
  // strtod skips the blanks after '=' and stops at the unit, reading -1.378 from "=-1.378dB"; when
  // no digits follow, nothing is returned.
  const std::string rest(line.substr(eq + 1));
  char* end = nullptr;
  const double v = std::strtod(rest.c_str(), &end);
  if (end == rest.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

FrdTable ParseFrd(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  FrdTable table;
  int line_no = 0;
  std::size_t pos = 0;
  // The test uses <= so that a last line without a newline is still read; text ending in '\n'
  // yields one final empty line, which is skipped below.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // Lines are split at '\n' alone, so a CRLF file leaves a '\r' to strip here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    line.remove_prefix(first);
    if (line.empty()) continue;
    if (line[0] == '*' || line[0] == '#' || line[0] == ';' || line[0] == '"') {
      // Only comments before the first data point are searched, and the first sensitivity found is
      // kept.
      if (table.points.empty() && !table.sensitivity_db) table.sensitivity_db = SensitivityIn(line);
      continue;
    }
    const std::vector<std::string> cols = Columns(line);
    if (cols.size() < 2 || cols.size() > 3)
      Fail(line_no, "expected frequency, magnitude and phase, found " +
                        std::to_string(cols.size()) + " columns");
    FrdPoint p;
    p.freq = Number(cols[0], line_no, "frequency");
    p.value = Number(cols[1], line_no, "magnitude");
    if (cols.size() == 3) {
      p.phase = Number(cols[2], line_no, "phase");
      p.has_phase = true;
    }
    if (!(p.freq > 0.0)) Fail(line_no, "frequency must be above 0 Hz");
    // Frequencies must rise strictly, so a repeated frequency fails as well as a falling one.
    if (!table.points.empty() && !(p.freq > table.points.back().freq))
      Fail(line_no, "frequencies must ascend");
    table.points.push_back(p);
  }
  if (table.points.empty()) throw InterchangeError("no data lines: the file holds no points");
  return table;
}

FrdTable ReadFrdFile(const std::filesystem::path& path) {
  // Binary mode keeps '\r' bytes, which ParseFrd removes itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InterchangeError("cannot open " + path.string());
  std::error_code ec;
  // When the size cannot be read, ec is set and the file is read without the limit; the message
  // rounds the size down to whole megabytes.
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  if (!ec && bytes > kMaxFrdFileBytes)
    throw InterchangeError(path.filename().string() + " holds " + std::to_string(bytes >> 20) +
                           " MB: far more than a response or impedance curve, so it is not read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw InterchangeError("cannot read " + path.string());
  try {
    return ParseFrd(text);
  } catch (const InterchangeError& e) {
    // The parse error's "line N: reason" gets the file name in front of it.
    throw InterchangeError(path.filename().string() + ", " + e.what());
  }
}

std::string FormatFrd(std::span<const FrdPoint> points, std::string_view comment) {
  std::string out;
  std::size_t pos = 0;
  // A comment ending in '\n' produces no empty trailing line, and an empty comment writes no
  // header at all.
  while (pos < comment.size()) {
    std::size_t end = comment.find('\n', pos);
    if (end == std::string_view::npos) end = comment.size();
    out += "* ";
    out += comment.substr(pos, end - pos);
    out += '\n';
    pos = end + 1;
  }
  char buf[96];
  for (const FrdPoint& p : points) {
    // Enough digits that reading the file back reproduces the curve far below what a
    // measurement resolves.
    if (p.has_phase)
      std::snprintf(buf, sizeof buf, "%.8g\t%.6f\t%.4f\n", p.freq, p.value, p.phase);
    else
      std::snprintf(buf, sizeof buf, "%.8g\t%.6f\n", p.freq, p.value);
    out += buf;
  }
  return out;
}

void WriteFrdFile(const std::filesystem::path& path, std::span<const FrdPoint> points,
                  std::string_view comment) {
  const std::string text = FormatFrd(points, comment);
  WriteFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::vector<double> LogGridFrequencies(double f1, double f2, int per_octave) {
  std::vector<double> f;
  // The result is empty for a non-positive or NaN f1, an f2 below f1, or a density of 0 or less;
  // f1 == f2 gives just f1.
  if (!(f1 > 0.0) || !(f2 >= f1) || per_octave <= 0) return f;
  const double octaves = std::log2(f2 / f1);
  // The 1e-9 keeps the last point when log2 returns an exact octave count a hair low: 20 to 40 Hz
  // at 48 per octave gives n = 48, so 49 points ending at 40 Hz.
  const int n = static_cast<int>(std::floor(octaves * per_octave + 1e-9));
  for (int k = 0; k <= n; ++k) f.push_back(f1 * std::exp2(static_cast<double>(k) / per_octave));
  return f;
}

}  // namespace vorn
