#pragma once
// The result tables of a sweep: the fundamental and the 2nd to 5th harmonics, 601 entries
// of (frequency, real, imaginary) each in ascending frequency, the first zero frequency
// ending a table. Values are rms volts (pascals for dBSPL, ohms after the impedance
// conversion); a harmonic entry carries its fundamental's frequency.

#include <array>
#include <cstddef>

#include "files/record_layout.h"
#include "sine/sine_plan.h"

namespace vorn {

struct TSinPoint {
  float Freq = 0.0f;
  float Re = 0.0f;
  float Im = 0.0f;
  friend bool operator==(const TSinPoint&, const TSinPoint&) = default;
};

// clang-format off
inline constexpr auto kSinPointLayout = RecordLayout<TSinPoint, 12>(
    Row(0, &TSinPoint::Freq),
    Row(4, &TSinPoint::Re),
    Row(8, &TSinPoint::Im));
// clang-format on

using TSinTable = std::array<TSinPoint, kSinTableSize>;
inline constexpr std::size_t kSinResultTableSize = 7212;
using SinTableCoding =
    record_coding::ArrayOf<record_coding::Nested<kSinPointLayout>, kSinTableSize>;

// Harmonics 2 ... 5 at index 0 ... 3.
inline constexpr int kSinHarmonics = 4;
struct TSinResults {
  TSinTable Fundamental{};
  std::array<TSinTable, kSinHarmonics> Harmonics{};
  friend bool operator==(const TSinResults&, const TSinResults&) = default;
};

// Entries before the first zero frequency (at most 600).
int SinTableCount(const TSinTable& t);

void WriteSinTable(RecordWriter& w, const TSinTable& t);
// Reads 7212 bytes; FileError when fewer remain. Values that are not finite become 0.
TSinTable ReadSinTable(RecordReader& r);
// True when the used entries ascend in frequency (positive, finite) and the table holds
// at most 600 of them.
bool SinTableValid(const TSinTable& t);

}  // namespace vorn
