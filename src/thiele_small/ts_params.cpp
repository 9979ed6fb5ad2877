#include "thiele_small/ts_params.h"

#include <array>
#include <cmath>

namespace vorn {
namespace {

constexpr std::size_t kFloatsOffset = 768;
constexpr std::size_t kFitOffset = 916;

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
constexpr std::array<const char*, 5> kFrequencies{"Fs", "Fs Added Mass", "Fs Known Vol", "f1",
                                                  "f2"};
constexpr float kMaxFrequency = 1.0e6f;

}  // namespace

std::span<const TsField> TsBlockFields() {
  return kFields;
}

const TsField* FindTsField(std::string_view name) {
  for (const TsField& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

void WriteTsParams(RecordWriter& w, const TTSParams& p) {
  const std::size_t start = w.Size();
  w.ShortString(p.Manufacturer, kTsTextCapacity);
  w.ShortString(p.Model, kTsTextCapacity);
  w.ShortString(p.Date, kTsTextCapacity);
  for (const TsField& f : kFields) w.F32(p.*f.member);
  w.F32(p.Fit.rms_ohm);
  w.F32(p.Fit.rms_percent);
  w.F32(p.Fit.from_hz);
  w.F32(p.Fit.to_hz);
  w.U8(p.Fit.valid ? 1 : 0);
  w.U8(p.Fit.refined ? 1 : 0);
  w.PadTo(start + kTsParamsSize);
}

TTSParams ReadTsParams(RecordReader& r) {
  if (!r.Has(kTsParamsSize)) throw FileError("parameter block truncated: 960 bytes needed");
  const std::size_t start = r.Position();
  TTSParams p;
  p.Manufacturer = r.ShortString(kTsTextCapacity);
  p.Model = r.ShortString(kTsTextCapacity);
  p.Date = r.ShortString(kTsTextCapacity);
  for (const TsField& f : kFields) p.*f.member = r.F32();
  r.Seek(start + kFitOffset);
  p.Fit.rms_ohm = r.F32();
  p.Fit.rms_percent = r.F32();
  p.Fit.from_hz = r.F32();
  p.Fit.to_hz = r.F32();
  p.Fit.valid = r.U8() != 0;
  p.Fit.refined = r.U8() != 0;
  r.Seek(start + kTsParamsSize);
  return p;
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
  for (float v : {q.rms_ohm, q.rms_percent, q.from_hz, q.to_hz})
    if (!std::isfinite(v) || v < 0.0f) return "the circuit-fit figures are not plausible";
  if (q.from_hz > kMaxFrequency || q.to_hz > kMaxFrequency)
    return "the circuit-fit range lies beyond 1 MHz";
  return {};
}

static_assert(kFloatsOffset + 4 * kFields.size() == kFitOffset);

}  // namespace vorn
