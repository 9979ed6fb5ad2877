/*
 * Copies the settings and the fundamental into the tools' buffers and back: the constructor
 * encodes the settings record and the used fundamental entries, and Into decodes them after the
 * tools ran.
 */
#include "sine/sine_processing.h"

#include <algorithm>

#include "files/record_io.h"

namespace vorn {

static_assert(kSinSettingsBytes == kSinSettingsSize);

SinProcessBuffers::SinProcessBuffers(const TSinSettings& settings, const TSinTable& fundamental) {
  RecordWriter w(kSinSettingsBytes);
  WriteSinSettings(w, settings);
  const std::vector<std::uint8_t> bytes = w.Take();
  std::copy(bytes.begin(), bytes.end(), settings_.begin());
  const int n = SinTableCount(fundamental);
  for (int i = 0; i < n; ++i) {
    const TSinPoint& p = fundamental[static_cast<std::size_t>(i)];
    table_.Points.push_back({p.Freq, p.Re, p.Im});
  }
}

void SinProcessBuffers::Into(TSinSettings& settings, TSinTable& fundamental) const {
  RecordReader r(settings_);
  // Reading back brings codes a tool left out of range to their defaults.
  settings = ReadSinSettings(r);
  // A merge may shorten or lengthen the table: entries past its end are zero.
  fundamental = TSinTable{};
  // Points beyond kSinMaxPoints are dropped.
  const std::size_t n = std::min<std::size_t>(table_.Points.size(), kSinMaxPoints);
  for (std::size_t i = 0; i < n; ++i) {
    const SinPoint& p = table_.Points[i];
    fundamental[i] = {p.Freq, p.Re, p.Im};
  }
}

}  // namespace vorn
