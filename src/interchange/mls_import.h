#pragma once
// An impulse response from a WAV file taken in as an MLS measurement, so every MLS view,
// the processing tools and the waterfall work on it.

#include <string>
#include <vector>

#include "interchange/wav.h"
#include "mls/mls_file.h"

namespace vorn {

struct ImpulseImport {
  MlsDocument doc;
  // What was done to fit the file (resampled, padded, cut), for the user to read.
  std::vector<std::string> notes;
};

// Channel `channel` (0-based) of `wav` as a measurement in dBV: a rate the program measures
// at is kept, any other is resampled to the nearest such rate above it (48 kHz at most);
// the length is padded with zeros to the next measurement size, or cut at 131072 samples.
// The gate spans the whole impulse. Throws InterchangeError for a channel the file lacks.
ImpulseImport MlsFromImpulse(const WavAudio& wav, int channel, const std::string& name);

}  // namespace vorn
