/*
 * Ties each of the 37 float fields of TTSParams to its report name, and checks a whole block for
 * values the program could not have written. FindTsField scans that table by name. TsParamsFault
 * looks up every name in kNotNegative and kFrequencies through it, so those lists must spell names
 * exactly as kFields does. The checks run in a fixed order: finiteness of every field, then signs,
 * then the frequency ceiling, then the fit figures; the first failure gives the text.
 */
#include "thiele_small/ts_params.h"

#include <array>
#include <cmath>

namespace vorn {
namespace {

// TsBlockFields returns this array as it stands, so its order is the order callers walk, the file
// order from offset 768 to 912.
constexpr std::array<TsField, 37> kFields{{
    {"Fs", &TTSParams::Fs},
    {"Fs Added Mass", &TTSParams::FsAddedMass},
    {"Fs Known Vol", &TTSParams::FsKnownVol},
    {"Added Mass", &TTSParams::AddedMass},
    {"Known Vol", &TTSParams::KnownVol},
    {"Diameter", &TTSParams::Diameter},
    {"ZMax", &TTSParams::ZMax},
    {"ZMax Added Mass", &TTSParams::ZMaxAddedMass},
    {"ZMax Known Vol", &TTSParams::ZMaxKnownVol},
    {"Z F1F2", &TTSParams::ZF1F2},
    {"f1", &TTSParams::F1},
    {"f2", &TTSParams::F2},
    {"Re", &TTSParams::Re},
    {"Rms", &TTSParams::Rms},
    {"Qms", &TTSParams::Qms},
    {"Qes", &TTSParams::Qes},
    {"Qts", &TTSParams::Qts},
    {"Cms", &TTSParams::Cms},
    {"Mms", &TTSParams::Mms},
    {"BL", &TTSParams::BL},
    {"VAS", &TTSParams::VAS},
    {"dBSPL", &TTSParams::dBSPL},
    {"L 1kHz", &TTSParams::L1kHz},
    {"L 10kHz", &TTSParams::L10kHz},
    {"CAS", &TTSParams::CAS},
    {"RAS", &TTSParams::RAS},
    {"MAS", &TTSParams::MAS},
    {"RAT", &TTSParams::RAT},
    {"SD", &TTSParams::SD},
    {"LCES", &TTSParams::LCES},
    {"CMES", &TTSParams::CMES},
    {"RES", &TTSParams::RES},
    {"MMD", &TTSParams::MMD},
    {"RMT", &TTSParams::RMT},
    {"eta", &TTSParams::Eta},
    {"Z Min", &TTSParams::ZMin},
    {"Z AVG", &TTSParams::ZAvg},
}};

// Quantities that a measurement cannot make negative; frequencies also have a ceiling far
// above any audio measurement.
constexpr std::array<const char*, 16> kNotNegative{"Fs",
                                                   "Fs Added Mass",
                                                   "Fs Known Vol",
                                                   "Added Mass",
                                                   "Known Vol",
                                                   "Diameter",
                                                   "ZMax",
                                                   "ZMax Added Mass",
                                                   "ZMax Known Vol",
                                                   "Z F1F2",
                                                   "f1",
                                                   "f2",
                                                   "Re",
                                                   "SD",
                                                   "Z Min",
                                                   "Z AVG"};
// Every name here must also appear in kFields, because TsParamsFault dereferences FindTsField's
// result directly.
constexpr std::array<const char*, 5> kFrequencies{"Fs", "Fs Added Mass", "Fs Known Vol", "f1",
                                                  "f2"};
// 1 MHz, the ceiling named in the "beyond 1 MHz" texts below.
constexpr float kMaxFrequency = 1.0e6f;

}  // namespace

std::span<const TsField> TsBlockFields() {
  return kFields;
}

// A linear search over the 37 entries, comparing contents through string_view; the first match
// wins.
const TsField* FindTsField(std::string_view name) {
  for (const TsField& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

std::string TsParamsFault(const TTSParams& p) {
  for (const TsField& f : kFields)
    if (!std::isfinite(p.*f.member)) return std::string(f.name) + " is not a number";
  for (const char* name : kNotNegative)
    if (p.*FindTsField(name)->member < 0.0f) return std::string(name) + " is negative";
  for (const char* name : kFrequencies)
    if (p.*FindTsField(name)->member > kMaxFrequency)
      return std::string(name) + " lies beyond 1 MHz";
  const TSFitQuality& q = p.Fit;
  // Valid and Refined are not consulted; the four floats must be finite and non-negative even when
  // Valid is false, and the default zeros pass.
  for (float v : {q.RmsOhm, q.RmsPercent, q.FromHz, q.ToHz})
    if (!std::isfinite(v) || v < 0.0f) return "the circuit-fit figures are not plausible";
  // Only the range ends have the 1 MHz ceiling; the two RMS figures have none.
  if (q.FromHz > kMaxFrequency || q.ToHz > kMaxFrequency)
    return "the circuit-fit range lies beyond 1 MHz";
  // An empty string means no fault.
  return {};
}

}  // namespace vorn
