#pragma once
// The mechanical and acoustical parameters from a second measurement: the resonance with
// a known mass added to the cone, or with the driver mounted on a known closed volume.

#include <string>

#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_params.h"

namespace vorn {

enum class TSMethod { AddedMass, KnownVolume };

enum class TSDeriveStatus {
  Done,
  WrongSide,       // the second resonance is not lower (mass) / not higher (volume)
  NoMainResult,    // the free-air block holds no successful computation
  NoSecondResult,  // the second curve gave no resonance
  BadInput,        // mass, volume or diameter not positive
};

struct TSDeriveResult {
  TSDeriveStatus status = TSDeriveStatus::Done;
  std::string message;  // for everything but Done
  std::string caption;  // "ERROR" or "WARNING"
};

// The messages of a second resonance on the wrong side.
inline constexpr const char* kTsMassWrongSide = "Fs with Delta Mass cannot be higher than without!";
inline constexpr const char* kTsVolumeWrongSide =
    "Fs with Delta Compliance cannot be lower than without!";

// From the main block's Fs, Re, Qes and RES, its Added Mass (g) or Known Vol (l) and
// Diameter (mm), and the second block's Fs and ZMax: fills Fs/ZMax Added Mass or Known
// Vol, Cms, Mms, SD, MMD, BL, Rms, RAS, CAS, MAS, VAS, then the common step. Nothing is
// changed unless the result is Done.
TSDeriveResult DeriveWithAddedMass(TTSParams& main, const TTSParams& second);
TSDeriveResult DeriveWithKnownVolume(TTSParams& main, const TTSParams& second);

// The common step: RMT, RAT, efficiency eta and the reference sensitivity dBSPL.
void DeriveCommon(TTSParams& main);

// The whole second-measurement command: the second block is cleared, takes the main
// block's Re, is computed from `curve` (with the same MSE choice) and the method's
// derivation runs. `status` receives the second computation's status.
TSDeriveResult ApplySecondMeasurement(TTSParams& main, TTSParams& second, TSMethod method,
                                      const TSImpedanceCurve& curve, bool mse,
                                      const std::string& date, int* status = nullptr);

}  // namespace vorn
