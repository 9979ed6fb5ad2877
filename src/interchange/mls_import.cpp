/*
 * Builds an MLS document from one channel of a WAV file. The samples are brought to a measuring
 * rate with TargetRate and Resample. They are then padded or cut to kMlsMinSize times a power of
 * two and placed into default settings and arrays. The arrays are gated and transformed, and the
 * magnitude curve is built from the result; resampling and cutting are recorded in the notes.
 */
#include "interchange/mls_import.h"

#include <algorithm>

#include "core/mls_sequence.h"
#include "core/sample_rates.h"
#include "interchange/frd.h"
#include "mls/mls_spectrum.h"
#include "mls/mls_views.h"

namespace vorn {
namespace {

// The lowest measuring rate at or above `rate`, else the highest.
int TargetRate(int rate) {
  int best = 0;
  // When the file's rate lies above every measuring rate, best stays 0 and the highest rate is
  // used.
  for (std::uint16_t r : kSampleRates)
    if (r >= rate && (best == 0 || r < best)) best = r;
  return best ? best : *std::max_element(kSampleRates.begin(), kSampleRates.end());
}

}  // namespace

ImpulseImport MlsFromImpulse(const WavAudio& wav, int channel, const std::string& name) {
  if (channel < 0 || channel >= wav.channels)
    throw InterchangeError(name + ": no channel " + std::to_string(channel + 1) +
                           " (the file has " + std::to_string(wav.channels) + ")");
  ImpulseImport out;
  std::vector<float> x = wav.samples[static_cast<std::size_t>(channel)];
  const int rate = IsSampleRate(wav.rate) ? wav.rate : TargetRate(wav.rate);
  if (rate != wav.rate) {
    x = Resample(x, wav.rate, rate);
    out.notes.push_back("resampled from " + std::to_string(wav.rate) + " Hz to " +
                        std::to_string(rate) + " Hz");
  }
  int n = kMlsMinSize;
  while (n < static_cast<int>(x.size()) && n < kMlsMaxSize) n *= 2;
  if (static_cast<int>(x.size()) > n) {
    out.notes.push_back("cut to the first " + std::to_string(n) + " of " +
                        std::to_string(x.size()) + " samples");
  }
  // This pads the tail with zeros, or drops the samples past n.
  x.resize(static_cast<std::size_t>(n), 0.0f);

  MlsDocument& d = out.doc;
  d.settings = DefaultMlsSettings();
  SetMlsRate(d.settings, static_cast<std::uint16_t>(rate));
  SetMlsSize(d.settings, n);
  // The gate spans all n samples.
  d.settings.WindowStart = 0;
  d.settings.WindowStop = n - 1;
  d.name_notes.Name = name;
  d.name_notes.Notes = "Imported impulse response " + name;
  for (const std::string& note : out.notes) d.name_notes.Notes += "; " + note;
  // The arrays are sized to n before the impulse array is replaced; the spectrum is then taken
  // after gating, and the curve is read from that spectrum.
  d.arrays.Resize(n);
  d.arrays.impulse_re = std::move(x);
  d.arrays.RecomputePeak();
  GateAndWindow(d.arrays, d.settings);
  ForwardSpectrum(d.arrays);
  d.curve =
      MagnitudeCurve(d.arrays.spectrum_re, d.arrays.spectrum_im, ViewContextFor(d.settings)).curve;
  return out;
}

}  // namespace vorn
