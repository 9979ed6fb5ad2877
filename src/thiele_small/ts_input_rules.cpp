/*
 * Parses and range-checks the entries of the input dialog, and picks the dialog's captions and the
 * messages of the data sources. TsInputNumber is the one number parser. Take wraps it and writes
 * the value as a float into a TTSParams field before the range check, so an entry that converts
 * but lies out of range is still stored. The Apply functions call Take in entry order, stop at the
 * first failure and return the warning text rather than showing it.
 */
#include "thiele_small/ts_input_rules.h"

#include <charconv>
#include <cmath>

#include "thiele_small/ts_derive.h"

namespace vorn {
namespace {

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutText(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  // s[max] exists here. Stepping back over continuation bytes (10xxxxxx) lands n on a lead byte,
  // so the cut ends just before that character.
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Converts, stores (as float) and range-checks one entry; false ends the checks.
bool Take(const std::string& text, double lo, double hi, float& field) {
  const std::optional<double> v = TsInputNumber(text);
  if (!v) return false;
  const float f = static_cast<float>(*v);
  // A double beyond float's range, e.g. 1e300, becomes infinite here and is rejected before
  // anything is stored.
  if (!std::isfinite(f)) return false;
  field = f;
  // The field is already written at this point, so an out-of-range value reaches the block and the
  // caller only learns to warn.
  return *v >= lo && *v <= hi;
}

}  // namespace

std::optional<double> TsInputNumber(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // One leading '+' is skipped because from_chars rejects it; a '-' is left for from_chars to
  // read.
  if (b < e && text[b] == '+') ++b;
  if (b == e) return std::nullopt;
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v);
  // The whole trimmed text must be consumed, so "1,5" or "12abc" give nothing; an overflow shows
  // up as an error code in ec.
  if (ec != std::errc() || ptr != text.data() + e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::string> ApplyNewComputationInput(TTSParams& main,
                                                    const std::string& manufacturer,
                                                    const std::string& model,
                                                    const std::string& re_text) {
  main.Manufacturer = CutText(manufacturer, kTsTextCapacity);
  main.Model = CutText(model, kTsTextCapacity);
  if (!Take(re_text, 0.1, HUGE_VAL, main.Re)) return std::string(kTsInvalidInput);
  return std::nullopt;
}

std::optional<std::string> ApplySecondInput(TTSParams& main, TSInputMode mode,
                                            const std::string& diameter_text,
                                            const std::string& amount_text) {
  if (!Take(diameter_text, 1.0, 10000.0, main.Diameter)) return std::string(kTsInvalidInput);
  // Only mode 2 writes KnownVol; mode 1, and any other mode, writes AddedMass.
  float& amount = mode == kTsInputVolume ? main.KnownVol : main.AddedMass;
  if (!Take(amount_text, 0.1, 10000.0, amount)) return std::string(kTsInvalidInput);
  return std::nullopt;
}

TSInputLabels TsInputLabels(TSInputMode mode) {
  switch (mode) {
    case kTsInputMass:
      return {"Diameter [mm]", "Mass [g]", ""};
    case kTsInputVolume:
      return {"Diameter [mm]", "Volume [l]", ""};
    // Mode 0 and any unknown value land here; the empty third caption in the other modes is what
    // hides the dialog's third row.
    default:
      return {"Manufacturer", "Model", "Re [Ohm]"};
  }
}

std::optional<std::string> MissingImpedanceMessage(TSDataSource source,
                                                   const TSDisplayedCurve& shown) {
  if (source == kTsFileData) return std::nullopt;
  // A window's curve is usable only when all three flags hold; any one missing gives the source's
  // message.
  if (shown.has_results && shown.unit_is_ohm && shown.shows_magnitude) return std::nullopt;
  return std::string(source == kTsSinData ? "No Impedance Sinusoidal data available"
                                          : "No Impedance MLS data available");
}

std::string WrongSideMessage(TSInputMode mode) {
  return mode == kTsInputVolume ? kTsVolumeWrongSide : kTsMassWrongSide;
}

}  // namespace vorn
