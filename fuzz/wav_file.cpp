// WAV files of impulse responses: read through libsndfile, then taken in as an MLS
// measurement from their first channel, as `vorn-cli import` and the MLS window do.

#include <cstdlib>

#include "fuzz_support.h"
#include "interchange/frd.h"
#include "interchange/mls_import.h"
#include "interchange/wav.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "in.wav";
  fuzz::WriteInput(path, {data, size});
  WavAudio wav;
  try {
    wav = ReadWav(path);
  } catch (const InterchangeError&) {
    return 0;
  }
  if (wav.channels < 1 || wav.rate < 1 ||
      wav.samples.size() != static_cast<std::size_t>(wav.channels))
    std::abort();
  try {
    const ImpulseImport in = MlsFromImpulse(wav, 0, "in");
    if (in.doc.arrays.impulse_re.size() != static_cast<std::size_t>(in.doc.arrays.N)) std::abort();
  } catch (const InterchangeError&) {
  }
  return 0;
}
