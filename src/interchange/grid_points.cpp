/*
 * Samples two grid curves at an export density, and checks and heads FRD/ZMA exports.
 * GridCurvePoints takes its frequencies from LogGridFrequencies, maps each one to a fractional
 * grid index, and reads both curves there with At. It wraps the phase with Wrap.
 */
#include "interchange/grid_points.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vorn {
namespace {

// Linear interpolation of a 2048-point grid curve at a fractional index.
double At(const TCurveRecord& c, double x) {
  // The index is clamped and i kept at most 2046 so that i + 1 stays inside: x = 3.25 gives 0.75 *
  // P[3] + 0.25 * P[4], and x = 2047 gives P[2047].
  const double clamped = std::clamp(x, 0.0, static_cast<double>(kCurvePoints - 1));
  const int i = std::min(static_cast<int>(clamped), kCurvePoints - 2);
  const double t = clamped - i;
  return c.Points[i] * (1.0 - t) + c.Points[i + 1] * t;
}

double Wrap(double deg) {
  // The result lies in [-180, 180): -190 gives fmod(-10, 360) = -10, then 350 after adding 360,
  // then 170.
  double w = std::fmod(deg + 180.0, 360.0);
  if (w < 0.0) w += 360.0;
  return w - 180.0;
}

}  // namespace

std::vector<FrdPoint> GridCurvePoints(const TCurveRecord& magnitude, const TCurveRecord& phase,
                                      int per_octave) {
  const double f1 = magnitude.FirstX;
  const double span = std::log(static_cast<double>(magnitude.LastX) / f1);
  // Here grid index i stands for f1 * exp(span * i / kCurvePoints), so the last index, 2047, lies
  // one grid ratio below LastX, and x below maps each frequency back to that index.
  const double last = f1 * std::exp(span * (kCurvePoints - 1) / kCurvePoints);
  std::vector<FrdPoint> points;
  for (double f : LogGridFrequencies(f1, last, per_octave)) {
    const double x = kCurvePoints * std::log(f / f1) / span;
    FrdPoint p;
    p.freq = f;
    p.value = At(magnitude, x);
    p.phase = Wrap(At(phase, x));
    p.has_phase = true;
    points.push_back(p);
  }
  return points;
}

void CheckFrequencyFileExport(bool zma, bool impedance, int per_octave) {
  if (zma && !impedance)
    throw InterchangeError(
        "a ZMA file holds an impedance: this measurement is a response (export it as FRD)");
  if (!zma && impedance)
    throw InterchangeError(
        "an FRD file holds a response: this measurement is an impedance (export it as ZMA)");
  // The same density limits hold for FRD and ZMA.
  if (per_octave < 48 || per_octave > 384)
    throw InterchangeError("48 ... 384 points per octave, not " + std::to_string(per_octave));
}

std::string FrequencyFileComment(std::string_view title, std::string_view name, bool impedance,
                                 std::string_view db_unit, std::string_view notes) {
  std::string c(title);
  c += " ";
  c += name.empty() ? std::string_view("measurement") : name;
  if (impedance) {
    c += "\nFreq [Hz]  Impedance [Ohm]  Phase [Deg]";
  } else {
    c += "\nFreq [Hz]  Magnitude [";
    c += db_unit;
    c += "]  Phase [Deg]";
  }
  if (!notes.empty()) {
    std::string n(notes);
    // Carriage returns in the notes become blanks, so FormatFrd, which splits lines only at '\n',
    // writes no stray '\r' inside a comment line.
    std::replace(n.begin(), n.end(), '\r', ' ');
    c += "\n" + n;
  }
  return c;
}

}  // namespace vorn
