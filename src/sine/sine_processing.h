#pragma once
// The stepped-sine results as the processing tools work on them: the running settings
// record as bytes and the fundamental as a point table, taken from the engine's records
// and put back after the tools ran. The harmonics are never processed.

#include <array>
#include <cstdint>

#include "processing/sin_process_host.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

class SinProcessBuffers {
 public:
  SinProcessBuffers(const TSinSettings& settings, const TSinTable& fundamental);
  SinProcessData Data() { return {settings_, table_}; }
  // The (possibly processed or restored) settings and fundamental written back.
  void Into(TSinSettings& settings, TSinTable& fundamental) const;

 private:
  std::array<std::uint8_t, kSinSettingsBytes> settings_{};
  SinProcessTable table_;
};

// Runs `f` on the processing view of `settings` and `fundamental` and takes its changes back.
template <typename F>
void WithSinProcessData(TSinSettings& settings, TSinTable& fundamental, F&& f) {
  SinProcessBuffers b(settings, fundamental);
  f(b.Data());
  b.Into(settings, fundamental);
}

}  // namespace vorn
