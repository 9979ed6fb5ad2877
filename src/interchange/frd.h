#pragma once
// Frequency-response text files as loudspeaker tools exchange them: FRD (frequency,
// magnitude in dB, phase in degrees), ZMA (the same with the magnitude in ohm) and
// microphone calibration files (frequency, dB, optional phase, optionally a sensitivity on
// the first line). One point per line, columns separated by blanks, tabs or commas;
// lines starting with `*`, `#`, `;` or `"` and blank lines are comments.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_io.h"

namespace vorn {

// A file that cannot be used; the message names the line and the reason. A file error like
// any other, so the windows show it as they show the others.
class InterchangeError : public FileError {
 public:
  using FileError::FileError;
};

struct FrdPoint {
  double freq = 0.0;   // Hz
  double value = 0.0;  // dB, or ohm in a ZMA
  double phase = 0.0;  // degrees
  bool has_phase = false;
  friend bool operator==(const FrdPoint&, const FrdPoint&) = default;
};

struct FrdTable {
  std::vector<FrdPoint> points;  // ascending frequency
  // A sensitivity named in a comment line, e.g. "Sens Factor =-1.378dB": dB.
  std::optional<double> sensitivity_db;
};

// Reads a whole file's text. Throws InterchangeError ("line 12: ...") for a line that is
// neither a comment nor two or three numbers, a frequency that is not positive or does not
// ascend, a value that is not finite, or a file without points. Nothing half-read is
// returned. A UTF-8 byte-order mark and CRLF line ends are accepted.
FrdTable ParseFrd(std::string_view text);
// The largest file ReadFrdFile reads. A curve at 384 points per octave over the audio band
// is about 200 KB; a file of many megabytes is not a response curve, and reading it whole
// would only cost memory.
inline constexpr std::uintmax_t kMaxFrdFileBytes = 16u << 20;
// Reads the file; throws InterchangeError (also for a file that cannot be opened, or one
// larger than kMaxFrdFileBytes).
FrdTable ReadFrdFile(const std::filesystem::path& path);

// The text of an FRD or ZMA file: `comment` lines prefixed "* ", then one point per line.
std::string FormatFrd(std::span<const FrdPoint> points, std::string_view comment);
// Writes it atomically. Throws FileError.
void WriteFrdFile(const std::filesystem::path& path, std::span<const FrdPoint> points,
                  std::string_view comment);

// Frequencies from f1 to f2 (both included when they fall on the grid) at `per_octave`
// points per octave, starting at f1.
std::vector<double> LogGridFrequencies(double f1, double f2, int per_octave);

}  // namespace vorn
