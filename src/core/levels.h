#pragma once
// Level units: how a mean-square voltage P (V^2) is shown. Every logarithm of a power adds
// LogFloor, so zero power reads about -180 dB instead of failing.

#include "core/complex.h"

namespace vorn {

// 0.775 V, the voltage of 0 dBu, held as the single 0.77499998 (0x3F466666).
constexpr float GeneratorRef = 0.77499998f;
// 0.775^2: the mean square of 0 dBu.
constexpr double DbuPowerRef = 0.600625;
// dBu on response and spectrum curves is the dBV value plus this offset.
constexpr float DbuCurveOffset = 2.214f;
// dBSPL reads 94 dB for 1 Pa.
constexpr float SplOffset = 94.0f;

// "dBV": 10 log10(P + LogFloor).
float PowerToDb(double P);
// "dBu" in the meters: 10 log10(P / 0.600625 + LogFloor).
float PowerToDbuMeter(double P);
// "dBu" on curves: the dBV value + 2.214.
float PowerToDbuCurve(double P);
// "dBRel": dBV minus the stored reference level R (dB).
float PowerToDbRel(double P, double R);
// The process-wide reference level R of "dBRel" (dB re 1 V, 0 at start): the multi-meter's
// reference capture sets it; a measurement copies it into its settings when it starts.
float RelativeReferenceDb();
void SetRelativeReferenceDb(float r);
// "dBSPL" (also "dBA"/"dBC" with a weighted P): 10 log10(P / s^2 + LogFloor) + 94,
// s the microphone sensitivity in V/Pa.
float PowerToDbSpl(double P, double sensitivityVPerPa);
// The dB offset added to dBV curves to show dBSPL for a microphone of mV/Pa sensitivity:
// 94 - 20 log10(mV/Pa / 1000).
float SplCurveOffset(double sensitivityMvPerPa);
// "Vrms" and "mVrms".
float PowerToVrms(double P);
float PowerToMVrms(double P);
// The rms voltage of a generator level L in dBu: 0.775 * 10^(L/20).
double DbuToVrms(double L);
// The dBu level of an rms voltage (inverse of DbuToVrms); v > 0.
double VrmsToDbu(double v);

}  // namespace vorn
