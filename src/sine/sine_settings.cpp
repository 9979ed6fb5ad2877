/*
 * Reads and writes the settings record, repairs values a damaged record may hold, and turns its
 * codes into list and status-bar texts, each text falling back to a fixed entry for a code outside
 * its list.
 */
#include "sine/sine_settings.h"

#include <cmath>
#include <cstdio>

#include "graph/model/curve_record.h"

namespace vorn {

void WriteSinSettings(RecordWriter& w, const TSinSettings& s) {
  kSinSettingsLayout.Write(w, s);
}

TSinSettings ReadSinSettings(RecordReader& r) {
  if (!r.Has(kSinSettingsSize)) throw FileError("sinusoidal settings record truncated");
  TSinSettings s = kSinSettingsLayout.Read(r);
  SanitiseSinSettings(s);
  return s;
}

void SanitiseSinSettings(TSinSettings& s) {
  const TSinSettings d;
  // Each out-of-range code takes the value of a freshly built record.
  if (s.Resolution >= kSinResolutions) s.Resolution = d.Resolution;
  if (s.Smoothing >= kSinSmoothings) s.Smoothing = d.Smoothing;
  if (s.Channel > kSinChBal) s.Channel = d.Channel;
  if (s.Unit > kSinOhm) s.Unit = d.Unit;
  if (s.ImpedanceMode > 1) s.ImpedanceMode = d.ImpedanceMode;
  // Any nonzero flag byte becomes 1.
  for (std::uint8_t* flag :
       {&s.Stepped, &s.Hann, &s.Gated, &s.AutoDelay, &s.Processed, &s.Relative})
    *flag = *flag ? 1 : 0;
  auto finite = [](float& v, float def) {
    if (!std::isfinite(v)) v = def;
  };
  finite(s.MagTop, d.MagTop);
  finite(s.MagBottom, d.MagBottom);
  finite(s.DistRise, d.DistRise);
  finite(s.RelRef, d.RelRef);
  finite(s.PhaseTop, d.PhaseTop);
  finite(s.PhaseBottom, d.PhaseBottom);
  finite(s.XStart, d.XStart);
  finite(s.XStop, d.XStop);
  // The limits are reset as a pair when either is out of range or they are not in order; NaN fails
  // every comparison, so it resets them too.
  if (!(s.FreqMin >= kSinLowestFreq && s.FreqMax <= kSinHighestFreq && s.FreqMin < s.FreqMax)) {
    s.FreqMin = d.FreqMin;
    s.FreqMax = d.FreqMax;
  }
  // Delays outside 0 ... 320 ms, NaN included, become 0.
  if (!(s.Delay >= 0.0f && s.Delay <= kSinMaxDelayMs)) s.Delay = 0.0f;
  if (!(s.AutoDelayFreq >= 1.0f && s.AutoDelayFreq <= 24000.0f)) s.AutoDelayFreq = d.AutoDelayFreq;
  if (!std::isfinite(s.Date)) s.Date = 0.0;
}

int SinDelaySamples(float delay_ms) {
  // 48 samples per ms at 48 kHz: 2.5 ms gives 120, and 0.03125 ms gives 1.5, which rounds to 2
  // under the default rounding mode.
  return static_cast<int>(std::nearbyint(static_cast<double>(delay_ms) * 48.0));
}

const char* SinChannelText(std::uint8_t channel) {
  static const char* const kTexts[] = {"CH A", "CH B", "CH BAL"};
  return channel <= kSinChBal ? kTexts[channel] : kTexts[0];
}

const char* SinUnitText(std::uint8_t unit) {
  return unit <= kSinOhm ? UnitName(unit) : UnitName(kSinDbv);
}

const char* SinSmoothingText(std::uint8_t smoothing) {
  static const char* const kTexts[] = {"Unsmoothed", "1/12 Octave", "1/6 Octave", "1/3 Octave",
                                       "1/2 Octave"};
  return smoothing < kSinSmoothings ? kTexts[smoothing] : kTexts[0];
}

const char* SinResolutionText(std::uint8_t resolution) {
  static const char* const kTexts[] = {"1/3 Octave", "1/6 Octave", "1/12 Octave", "1/24 Octave",
                                       "1/48 Octave"};
  // An unknown resolution shows the text at index 1, the default resolution's.
  return resolution < kSinResolutions ? kTexts[resolution] : kTexts[1];
}

std::string SinInfoText(const TSinSettings& s) {
  char buf[96];
  std::string t = std::string(SinChannelText(s.Channel)) + "   ";
  if (s.Unit == kSinDbrel) {
    // The dBRel reference is stored in dBV and shown in volts: RelRef 0 shows 1.0000V, -6 shows
    // 0.5012V.
    std::snprintf(buf, sizeof buf, "%s %.4fV  ", SinUnitText(s.Unit),
                  std::pow(10.0, static_cast<double>(s.RelRef) / 20.0));
    t += buf;
  } else {
    t += std::string(SinUnitText(s.Unit)) + "   ";
  }
  t += std::string(SinSmoothingText(s.Smoothing)) + "   ";
  if (s.Stepped) t += "Stepped    ";
  if (s.Gated) t += "Gated    ";
  std::snprintf(buf, sizeof buf, "Delay [ms] %.3f    ", static_cast<double>(s.Delay));
  t += buf;
  std::snprintf(buf, sizeof buf, "Dist Rise [dB] %.2f    ", static_cast<double>(s.DistRise));
  t += buf;
  return t;
}

}  // namespace vorn
