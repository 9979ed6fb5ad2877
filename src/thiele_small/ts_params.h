#pragma once
// The Thiele-Small parameter block: what one computation yields, 960 bytes as stored in
// .sml files. The main block holds the free-air measurement and everything derived from
// it; the second block the measurement with added mass or on the known volume.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kTsParamsSize = 960;
inline constexpr std::size_t kTsTextCapacity = 255;

// Physical constants of the derivations.
inline constexpr double kTsRhoC2 = 139636.48;             // 1.18 kg/m^3 x (344 m/s)^2
inline constexpr double kTsFourPi2 = 39.478417604357434;  // 4 pi^2
inline constexpr double kTsEfficiencyConstant = 9.6e-10;
inline constexpr double kTsSensitivityDb = 112.2;
inline constexpr double kTsAirLoad = 0.566;

// How well the equivalent circuit matches the measured curve over the fit range, kept in
// the block's 44 spare bytes so a reopened file reports the same figures.
struct TSFitQuality {
  bool Valid = false;                // figures present (the computation succeeded)
  bool Refined = false;              // the circuit came from the least-squares refinement
  float RmsOhm = 0.0f;               // RMS of |Zmodel| - Z over the range, ohm
  float RmsPercent = 0.0f;           // the same in percent of the curve's mean over the range
  float FromHz = 0.0f, ToHz = 0.0f;  // the range

  friend bool operator==(const TSFitQuality&, const TSFitQuality&) = default;
};

inline constexpr std::size_t kTsFitSize = 44;
// The spare bytes: four floats, then Valid and Refined (one byte each, 0 or 1); 18 ... 43
// zero.
// clang-format off
inline constexpr auto kTsFitLayout = RecordLayout<TSFitQuality, kTsFitSize>(
    Row(0, &TSFitQuality::RmsOhm),
    Row(4, &TSFitQuality::RmsPercent),
    Row(8, &TSFitQuality::FromHz),
    Row(12, &TSFitQuality::ToHz),
    Row(16, &TSFitQuality::Valid),
    Row(17, &TSFitQuality::Refined));
// clang-format on

// Units: frequencies Hz, impedances and resistances ohm, masses g, compliance Cms mm/N,
// volumes l, diameter mm, SD m^2, inductances L1kHz/L10kHz/LCES mH, CMES uF, eta %.
struct TTSParams {
  std::string Manufacturer, Model, Date;  // at most 255 characters each
  float Fs = 0, FsAddedMass = 0, FsKnownVol = 0;
  float AddedMass = 0, KnownVol = 0, Diameter = 0;
  float ZMax = 0, ZMaxAddedMass = 0, ZMaxKnownVol = 0;
  float ZF1F2 = 0, F1 = 0, F2 = 0;
  float Re = 0, Rms = 0, Qms = 0, Qes = 0, Qts = 0;
  float Cms = 0, Mms = 0, BL = 0, VAS = 0, dBSPL = 0;
  float L1kHz = 0, L10kHz = 0;
  float CAS = 0, RAS = 0, MAS = 0, RAT = 0, SD = 0;
  float LCES = 0, CMES = 0, RES = 0, MMD = 0, RMT = 0;
  float Eta = 0, ZMin = 0, ZAvg = 0;
  TSFitQuality Fit;

  friend bool operator==(const TTSParams&, const TTSParams&) = default;
};

// The 960 bytes: the three texts, the 37 floats from Fs to Z AVG, the fit figures.
// clang-format off
inline constexpr auto kTsParamsLayout = RecordLayout<TTSParams, kTsParamsSize>(
    Text<kTsTextCapacity>(0, &TTSParams::Manufacturer),
    Text<kTsTextCapacity>(256, &TTSParams::Model),
    Text<kTsTextCapacity>(512, &TTSParams::Date),
    Row(768, &TTSParams::Fs),
    Row(772, &TTSParams::FsAddedMass),
    Row(776, &TTSParams::FsKnownVol),
    Row(780, &TTSParams::AddedMass),
    Row(784, &TTSParams::KnownVol),
    Row(788, &TTSParams::Diameter),
    Row(792, &TTSParams::ZMax),
    Row(796, &TTSParams::ZMaxAddedMass),
    Row(800, &TTSParams::ZMaxKnownVol),
    Row(804, &TTSParams::ZF1F2),
    Row(808, &TTSParams::F1),
    Row(812, &TTSParams::F2),
    Row(816, &TTSParams::Re),
    Row(820, &TTSParams::Rms),
    Row(824, &TTSParams::Qms),
    Row(828, &TTSParams::Qes),
    Row(832, &TTSParams::Qts),
    Row(836, &TTSParams::Cms),
    Row(840, &TTSParams::Mms),
    Row(844, &TTSParams::BL),
    Row(848, &TTSParams::VAS),
    Row(852, &TTSParams::dBSPL),
    Row(856, &TTSParams::L1kHz),
    Row(860, &TTSParams::L10kHz),
    Row(864, &TTSParams::CAS),
    Row(868, &TTSParams::RAS),
    Row(872, &TTSParams::MAS),
    Row(876, &TTSParams::RAT),
    Row(880, &TTSParams::SD),
    Row(884, &TTSParams::LCES),
    Row(888, &TTSParams::CMES),
    Row(892, &TTSParams::RES),
    Row(896, &TTSParams::MMD),
    Row(900, &TTSParams::RMT),
    Row(904, &TTSParams::Eta),
    Row(908, &TTSParams::ZMin),
    Row(912, &TTSParams::ZAvg),
    Row<record_coding::Nested<kTsFitLayout>>(916, &TTSParams::Fit));
// clang-format on

// Empty when every value is one the program can have written (finite, frequencies, masses
// and impedances not negative, nothing beyond physical sense); else what is wrong.
std::string TsParamsFault(const TTSParams& p);

// The 37 floats at 768 ... 912 in file order, each with its name in the report and the
// text export ("Fs", "Fs Added Mass", ..., "Z AVG"; the -3 dB points are "f1" and "f2").
struct TsField {
  const char* name;
  float TTSParams::*member;
};
std::span<const TsField> TsBlockFields();
// The field of that name; nullptr when there is none.
const TsField* FindTsField(std::string_view name);

}  // namespace vorn
