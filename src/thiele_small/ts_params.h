#pragma once
// The Thiele-Small parameter block: what one computation yields, 960 bytes as stored in
// .sml files. The main block holds the free-air measurement and everything derived from
// it; the second block the measurement with added mass or on the known volume.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/record_io.h"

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
// the block's spare bytes so a reopened file reports the same figures.
struct TSFitQuality {
  bool valid = false;                  // figures present (the computation succeeded)
  bool refined = false;                // the circuit came from the least-squares refinement
  float rms_ohm = 0.0f;                // RMS of |Zmodel| - Z over the range, ohm
  float rms_percent = 0.0f;            // the same in percent of the curve's mean over the range
  float from_hz = 0.0f, to_hz = 0.0f;  // the range

  friend bool operator==(const TSFitQuality&, const TSFitQuality&) = default;
};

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

// Byte layout: texts at 0, 256, 512 (length byte + 255); the floats from 768 in the order
// of the struct (Fs at 768 ... Z AVG at 912); the fit figures in the spare bytes: rms_ohm
// 916, rms_percent 920, from_hz 924, to_hz 928, valid 932 and refined 933 (one byte each,
// 0 or 1); 934 ... 959 zero.
void WriteTsParams(RecordWriter& w, const TTSParams& p);
// Reads 960 bytes at the reader's position; throws FileError when fewer remain.
TTSParams ReadTsParams(RecordReader& r);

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
