// FRD, ZMA and microphone calibration text files: the parser, then a parsed file made into
// a microphone correction table, which the table reader must take whole.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "hardware/mic_tables.h"
#include "interchange/frd.h"
#include "interchange/mic_calibration.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrdTable table;
  try {
    table = ParseFrd(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const InterchangeError&) {
    return 0;
  }
  if (table.points.empty()) std::abort();
  for (std::size_t i = 0; i < table.points.size(); ++i) {
    const FrdPoint& p = table.points[i];
    if (!(p.freq > 0) || !std::isfinite(p.value)) std::abort();
    if (i > 0 && !(p.freq > table.points[i - 1].freq)) std::abort();
  }
  // A file with no point in the microphone range is refused with a message, as the
  // calibration dialog shows it; any other way out is a fault.
  std::string text;
  try {
    text = MicTableTextFromCalibration(table);
  } catch (const InterchangeError&) {
    if (table.points.front().freq <= kMicTopFrequency) std::abort();
    return 0;
  }
  const MicTableText mic = ParseMicTable(text);
  if (mic.too_many_points) std::abort();
  return 0;
}
