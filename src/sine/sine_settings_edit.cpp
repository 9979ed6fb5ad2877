/*
 * Turns a TSinSettings into the texts and choices the sinusoidal settings dialog opens with, and
 * writes the dialog's fields back into the engine's edited settings on OK. The numbers are parsed
 * in a fixed order, and each is stored as soon as it parses, so a bad field leaves the earlier
 * ones applied. Frequencies are checked against the allowed range and a span of at least one
 * octave, then clipped or replaced by the running ones. The delay, the auto delay frequency and
 * the Hann flag are brought within their rules on every path.
 */
#include "sine/sine_settings_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/user_dialogs.h"
#include "hardware/field_number.h"
#include "sine/sine_file.h"

namespace vorn {
namespace {

std::string Fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

bool ParseNumber(const std::string& text, float& out) {
  const std::optional<float> v = ParseFieldNumber(text);
  if (v) out = *v;
  return v.has_value();
}

bool FrequenciesValid(float fmin, float fmax) {
  // fmax must be at least twice fmin: 20 and 40 pass, while 20 and 39 fail.
  return fmin >= kSinLowestFreq && fmin <= fmax && fmax <= kSinHighestFreq && fmax / fmin >= 2.0f;
}

}  // namespace

SinDialogFields SinDialogInitialFields(const TSinSettings& s) {
  SinDialogFields f;
  f.freq_max = Fixed(s.FreqMax, 0);
  f.freq_min = Fixed(s.FreqMin, 0);
  f.resolution = std::min<int>(s.Resolution, kSinResolutions - 1);
  f.stepped = s.Stepped != 0;
  f.impedance = s.ImpedanceMode ? 1 : 0;
  f.gated = s.Gated != 0;
  f.delay = Fixed(s.Delay, 3);
  f.auto_delay = s.AutoDelay != 0;
  f.auto_delay_freq = Fixed(s.AutoDelayFreq, 0);
  f.rise = Fixed(s.DistRise, 3);
  return f;
}

SinDialogOutcome ApplySinDialog(const SinDialogFields& f, TSinEngine& e) {
  SinDialogOutcome out;
  TSinSettings& s = e.edited;
  s.Resolution = static_cast<std::uint8_t>(std::clamp(f.resolution, 0, kSinResolutions - 1));
  s.Gated = f.gated ? 1 : 0;
  s.Stepped = f.stepped || f.gated ? 1 : 0;  // gating needs stepping
  s.ImpedanceMode = f.impedance ? 1 : 0;
  s.AutoDelay = f.auto_delay ? 1 : 0;

  float fmax = 0, fmin = 0, v = 0;
  // Short-circuit order is freq_max, freq_min, delay, auto delay frequency, then rise. The comma
  // expressions store each of the last three as soon as it parses, so a bad rise still leaves the
  // new delay and auto delay frequency in place.
  const bool ok = ParseNumber(f.freq_max, fmax) && ParseNumber(f.freq_min, fmin) &&
                  ParseNumber(f.delay, v) && (s.Delay = v, ParseNumber(f.auto_delay_freq, v)) &&
                  (s.AutoDelayFreq = v, ParseNumber(f.rise, v)) && (s.DistRise = v, true);
  if (!ok) {
    ShowMessage(kSinInvalidInput, "WARNING");
    out.invalid_input = true;
  } else {
    if (!FrequenciesValid(fmin, fmax)) {
      fmax = std::min(fmax, kSinHighestFreq);
      fmin = std::max(fmin, kSinLowestFreq);
      // When both frequencies were already in range but less than an octave apart, clipping
      // changes nothing, so the running frequencies are used instead.
      if (!(fmin <= fmax && fmax / fmin >= 2.0f)) {
        fmax = e.running.FreqMax;
        fmin = e.running.FreqMin;
      }
      ShowMessage(kSinInvalidFrequency, "WARNING");
      out.frequency_corrected = true;
    }
    s.FreqMax = fmax;
    s.FreqMin = fmin;
    // Stepped without gating uses no delay, so both the delay and the auto delay are switched off.
    if (s.Stepped && !s.Gated) {
      s.Delay = 0.0f;
      s.AutoDelay = 0;
    }
    if (f.save_settings) {
      s.Delay = std::clamp(s.Delay, 0.0f, kSinMaxDelayMs);
      SaveSinSetup(e);
      out.setup_saved = true;
    }
  }
  // Also after a bad number: a delay stored before it must still fit the gate's buffer, and
  // the auto delay tone must be one the board can play.
  s.Delay = std::clamp(s.Delay, 0.0f, kSinMaxDelayMs);
  // The negated test also catches NaN, which fails both comparisons.
  if (!(s.AutoDelayFreq >= 1.0f && s.AutoDelayFreq <= 24000.0f))
    s.AutoDelayFreq = TSinSettings{}.AutoDelayFreq;
  s.Hann = s.Gated;
  return out;
}

}  // namespace vorn
