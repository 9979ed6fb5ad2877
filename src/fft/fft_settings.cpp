/*
 * Encodes, decodes and repairs the analyser's 256-byte settings record, and holds the small rules
 * built on it: the frequency range rule, unit offsets and vertical ranges, the mapping between
 * list rows and channel or unit codes, the status text, and parsing of the dialog's averages and
 * delay texts. SanitiseFftSettings ends by calling ApplyFrequencyRange whenever the stored range
 * is unordered or above half the rate, so a repaired record has a usable range. The parse
 * functions return false and leave their output untouched on bad text.
 */
#include "fft/fft_settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/levels.h"
#include "core/sample_rates.h"
#include "core/window.h"

namespace vorn {

void WriteFftSettings(RecordWriter& w, const TFFTSettings& s) {
  kFftSettingsLayout.Write(w, s);
}

TFFTSettings ReadFftSettings(RecordReader& r, std::size_t bytes) {
  // Larger counts are clamped to the record size, so at most 256 bytes are consumed, and the
  // truncation check uses the clamped count.
  if (bytes > kFftSettingsSize) bytes = kFftSettingsSize;
  if (!r.Has(bytes)) throw FileError("FFT settings record truncated");
  // Parse a full-size copy whose tail beyond `bytes` is zero: the record is cleared
  // before a partial read.
  std::uint8_t raw[kFftSettingsSize] = {};
  // A 72-byte record (versions 600 ... 605) leaves RelRef and all four graph ranges, which start
  // at offset 72, at zero.
  r.Bytes(std::span<std::uint8_t>(raw, bytes));
  TFFTSettings s = kFftSettingsLayout.Decode(raw);
  // Only the low seven bits of the window byte are kept as the window code.
  s.Window &= 0x7F;
  return s;
}

namespace {

// Power-of-two test: n & (n - 1) clears the lowest set bit, so it is zero only when one bit is
// set; 4096 passes, 3000 fails.
bool ValidSize(std::uint32_t n) {
  return n >= 256 && n <= 65536 && (n & (n - 1)) == 0;
}
// Unit codes are contiguous from 1 (dBV) to 4 (dBRel); 0 is rejected.
bool ValidUnit(std::uint8_t u) {
  return u >= kFftDbv && u <= kFftDbrel;
}
// Channel codes have a gap (A & B is 5), so each is listed.
bool ValidChannel(std::uint8_t c) {
  return c == kFftChA || c == kFftChB || c == kFftChAminusB || c == kFftChAB;
}
bool Finite(float x) {
  return std::isfinite(x);
}

}  // namespace

bool FftSettingsValid(const TFFTSettings& s) {
  return ValidSize(s.Size) && IsSampleRate(s.Rate) && s.Axis <= kFftAxisLinear &&
         s.Window <= kFftFlatTop && s.AvgMode <= kFftAvgExp && ValidUnit(s.Unit) &&
         ValidChannel(s.Channel) && s.TargetAverages >= 1 && s.AverageCount >= 0;
}

void SanitiseFftSettings(TFFTSettings& s) {
  // A default-constructed record supplies the replacement for each code that is out of range; the
  // remaining fields are clamped or zeroed instead.
  const TFFTSettings d;
  if (!ValidSize(s.Size)) s.Size = d.Size;
  if (!IsSampleRate(s.Rate)) s.Rate = d.Rate;
  if (s.Axis > kFftAxisLinear) s.Axis = d.Axis;
  if (s.Window > kFftFlatTop) s.Window = d.Window;
  if (s.AvgMode > kFftAvgExp) s.AvgMode = d.AvgMode;
  if (!ValidUnit(s.Unit)) s.Unit = d.Unit;
  if (!ValidChannel(s.Channel)) s.Channel = d.Channel;
  if (s.TargetAverages < 1) s.TargetAverages = 1;
  if (s.AverageCount < 0) s.AverageCount = 0;
  if (s.TriggerDelay < 0 || s.TriggerDelay > 65536) s.TriggerDelay = 0;
  // Non-finite floats become 0 before the range check below, so its comparisons only see ordinary
  // numbers.
  for (float* f : {&s.Graph1Top, &s.Graph1Bottom, &s.StartFreq, &s.StopFreq, &s.MicSensA,
                   &s.MicSensB, &s.RelRef, &s.Graph1XStart, &s.Graph1XStop, &s.Graph2Top,
                   &s.Graph2Bottom, &s.Graph2XStart, &s.Graph2XStop}) {
    if (!Finite(*f)) *f = 0.0f;
  }
  if (!std::isfinite(s.Date)) s.Date = 0.0;
  // The range always comes from the rate (the rule below), so one beyond half the rate is
  // damage, and would send the display's bin arithmetic out of range.
  const bool ordered =
      (s.StartFreq > 0.0f && s.StopFreq > s.StartFreq) ||
      (s.Axis == kFftAxisLinear && s.StopFreq > s.StartFreq && s.StartFreq >= 0.0f);
  // Example: at 48000 Hz a stored StopFreq of 30000 is above 24000, so the range and both graphs'
  // x ranges are recomputed. A log-axis record with StartFreq 0 is also recomputed, while a linear
  // one may start at 0.
  if (!ordered || s.StopFreq > static_cast<float>(s.Rate) / 2.0f) ApplyFrequencyRange(s);
}

void CopyGraphRanges(const TFFTSettings& from, TFFTSettings& to) {
  to.Graph1Top = from.Graph1Top;
  to.Graph1Bottom = from.Graph1Bottom;
  to.Graph1XStart = from.Graph1XStart;
  to.Graph1XStop = from.Graph1XStop;
  to.Graph2Top = from.Graph2Top;
  to.Graph2Bottom = from.Graph2Bottom;
  to.Graph2XStart = from.Graph2XStart;
  to.Graph2XStop = from.Graph2XStop;
}

void ApplyFrequencyRange(TFFTSettings& s) {
  const float fs = s.Rate;
  if (s.Axis == kFftAxisLinear) {
    s.StartFreq = 0.0f;
    // The linear stop scales with the rate: 20000 Hz at 48000, 40000 at 96000.
    s.StopFreq = fs / 48000.0f * 20000.0f;
  } else {
    // The fs/N term keeps the start at or above one bin width, e.g. 187.5 Hz for N = 256 at 48000.
    s.StartFreq = std::max(fs / static_cast<float>(s.Size), LogSpanStart(fs));
    s.StopFreq = LogSpanStop(fs);
  }
  // Both graphs are reset to the new analysis range, so any zoom is discarded.
  s.Graph1XStart = s.Graph2XStart = s.StartFreq;
  s.Graph1XStop = s.Graph2XStop = s.StopFreq;
}

bool HoldKindFromRecord(const TFFTSettings& s, bool current) {
  // Maximum is checked first, so a record with both flags set yields maximum.
  if (s.MaxHold) return true;
  if (s.MinHold) return false;
  return current;
}

VerticalRange UnitVerticalRange(std::uint8_t unit) {
  switch (unit) {
    case kFftDbspl:
      return {120.0f, 20.0f};
    case kFftDbrel:
      return {20.0f, -80.0f};
    default:
      return {0.0f, -100.0f};
  }
}

float UnitOffset(std::uint8_t unit, float sens, float rel_ref) {
  switch (unit) {
    case kFftDbu:
      return DbuCurveOffset;
    case kFftDbspl:
      // A sensitivity that is not positive falls back to the fixed SplOffset.
      return sens > 0.0f ? SplCurveOffset(sens) : SplOffset;
    case kFftDbrel:
      return -rel_ref;
    default:
      return 0.0f;
  }
}

const char* ChannelName(std::uint8_t c) {
  switch (c) {
    case kFftChB:
      return "B";
    case kFftChAminusB:
      return "A-B";
    case kFftChAB:
      return "A & B";
    default:
      return "A";
  }
}

std::uint8_t ChannelCodeOfItem(int item) {
  static const std::uint8_t codes[] = {kFftChA, kFftChB, kFftChAminusB, kFftChAB};
  // The codes are not contiguous, so a table maps list rows; a row outside 0 ... 3 gives channel
  // A.
  return item >= 0 && item < 4 ? codes[item] : codes[0];
}
// Inverse of the table above; an unknown code selects the first row.
int ChannelItemOfCode(std::uint8_t code) {
  for (int i = 0; i < 4; ++i)
    if (ChannelCodeOfItem(i) == code) return i;
  return 0;
}
std::uint8_t UnitCodeOfItem(int item) {
  static const std::uint8_t codes[] = {kFftDbv, kFftDbu, kFftDbrel, kFftDbspl};
  return item >= 0 && item < 4 ? codes[item] : codes[0];
}
int UnitItemOfCode(std::uint8_t code) {
  for (int i = 0; i < 4; ++i)
    if (UnitCodeOfItem(i) == code) return i;
  return 0;
}

const char* FftCaption(std::uint8_t axis) {
  if (axis == kFftAxisThird) return "FFT - 1/3 OCTAVE";
  if (axis == kFftAxisSixth) return "FFT - 1/6 OCTAVE";
  return "FFT";
}

std::string FftInfoText(const TFFTSettings& s) {
  const std::string gap = "   ";
  std::string t = std::string("CH ") + ChannelName(s.Channel) + gap + UnitName(s.Unit);
  if (s.Unit == kFftDbrel) {
    char ref[64];
    // RelRef is in dBV and is shown in volts: 0 gives (1.000V), -20 gives (0.100V).
    std::snprintf(ref, sizeof ref, "(%.3fV)", std::pow(10.0, s.RelRef / 20.0));
    t += ref;
  }
  char rate[32];
  // %g drops trailing zeros: 48000 shows as 48kHz, 44100 as 44.1kHz.
  std::snprintf(rate, sizeof rate, "%gkHz", s.Rate / 1000.0);
  // Every item, the last included, is followed by the three-space gap, so the text ends in spaces
  // unless OVERLOADED is appended.
  t += gap + rate + gap + std::to_string(s.Size) + gap + WindowName(s.Window) + gap;
  if (s.Overload) t += "OVERLOADED";
  return t;
}

namespace {

bool ParseNumber(const std::string& text, double& out) {
  const char* b = text.c_str();
  while (*b == ' ') ++b;
  if (!*b) return false;
  char* e = nullptr;
  errno = 0;
  const double v = std::strtod(b, &e);
  while (*e == ' ') ++e;
  // Only spaces may surround the number; any other trailing character, overflow, infinity or NaN
  // is rejected and out stays unchanged.
  if (*e || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool ParseTargetAverages(const std::string& text, std::int32_t& target) {
  // Blank text counts as success and leaves target as it was.
  if (text.find_first_not_of(' ') == std::string::npos) return true;
  const char* b = text.c_str();
  while (*b == ' ') ++b;
  char* e = nullptr;
  errno = 0;
  const long v = std::strtol(b, &e, 10);
  while (*e == ' ') ++e;
  // e == b catches text with no digits, and "12x" fails on its trailing character.
  if (e == b || *e || errno == ERANGE) return false;
  // Values are clamped to 1 ... 1000000000 so the int32 cast cannot overflow: "0" and "-5" both
  // store 1.
  target = v <= 0 ? 1 : static_cast<std::int32_t>(std::min<long>(v, 1000000000L));
  return true;
}

bool ParseTriggerDelay(const std::string& ms_text, std::uint16_t rate, std::int32_t& samples) {
  double ms = 0.0;
  if (!ParseNumber(ms_text, ms)) return false;
  // Example: "10" ms at 48000 Hz gives 480 samples, and 0.01 ms gives 0.48, which rounds to 0.
  const double n = std::nearbyint(ms * rate / 1000.0);  // ties to even
  // 65536 samples is about 1365.333 ms at 48000 Hz; anything longer is refused, as are negative
  // delays.
  if (n < 0.0 || n > 65536.0) return false;
  samples = static_cast<std::int32_t>(n);
  return true;
}

std::string TriggerDelayText(std::int32_t samples, std::uint16_t rate) {
  char buf[64];
  // A zero rate shows 0.000 instead of dividing by zero; 480 samples at 48000 shows 10.000.
  std::snprintf(buf, sizeof buf, "%.3f", rate ? samples * 1000.0 / rate : 0.0);
  return buf;
}

}  // namespace vorn
