/*
 * Converts mean-square voltages to the displayed units and back through log10 and sqrt, and keeps
 * the process-wide dBRel reference in one global that the getter and setter share.
 */
#include "core/levels.h"

#include <cmath>

namespace vorn {

float PowerToDb(double P) {
  return static_cast<float>(10.0 * std::log10(P + LogFloor));
}

float PowerToDbuMeter(double P) {
  return static_cast<float>(10.0 * std::log10(P / DbuPowerRef + LogFloor));
}

float PowerToDbuCurve(double P) {
  // Adds a fixed offset rather than dividing by 0.600625; 10 log10(1/0.600625) ≈ 2.214, so it
  // matches the meter whenever LogFloor is small against P.
  return PowerToDb(P) + DbuCurveOffset;
}

float PowerToDbRel(double P, double R) {
  return static_cast<float>(PowerToDb(P) - R);
}

namespace {
float g_relative_reference = 0.0f;
}  // namespace

float RelativeReferenceDb() {
  return g_relative_reference;
}

void SetRelativeReferenceDb(float r) {
  g_relative_reference = r;
}

float PowerToDbSpl(double P, double sensitivityVPerPa) {
  const double s2 = sensitivityVPerPa * sensitivityVPerPa;
  return static_cast<float>(10.0 * std::log10(P / s2 + LogFloor) + SplOffset);
}

// 10 mV/Pa gives 94 + 40 = 134 dB.
float SplCurveOffset(double sensitivityMvPerPa) {
  return static_cast<float>(SplOffset - 20.0 * std::log10(sensitivityMvPerPa / 1000.0));
}

float PowerToVrms(double P) {
  return static_cast<float>(std::sqrt(P));
}

float PowerToMVrms(double P) {
  return static_cast<float>(1000.0 * std::sqrt(P));
}

double DbuToVrms(double L) {
  return GeneratorRef * std::pow(10.0, L / 20.0);
}

double VrmsToDbu(double v) {
  return 20.0 * std::log10(v / GeneratorRef);
}

}  // namespace vorn
