#pragma once
// Complex arithmetic on pairs of singles, phase helpers in degrees, scalar helpers and
// curve resampling. Every operation computes in extended precision and rounds its result
// to single on return.

#include <cstdint>

namespace vorn {

struct TComplex {
  float Re;
  float Im;
};

// A magnitude and a phase in degrees.
struct TPolar {
  float Mag;
  float Phase;
};

// Added to every power before its logarithm is taken, so silence stays finite (-180 dB).
constexpr float LogFloor = 1.0e-18f;

TComplex CAdd(TComplex a, TComplex b);
TComplex CSub(TComplex a, TComplex b);
TComplex CMul(TComplex a, TComplex b);
// b must not be zero.
TComplex CDiv(TComplex a, TComplex b);
float CAbs(TComplex a);
// Phase in degrees in [-180, 180); a negative real number gives -180.
float CPhase(TComplex a);
// The phase of a moved by whole turns to lie within 180 degrees of ref (unwrapping).
float CPhaseNear(TComplex a, float ref);
// x in degrees brought into [-180, 180].
float WrapPhase(float x);
TPolar RectToPolar(TComplex a);
TComplex PolarToRect(float mag, float phaseDeg);

// x^y as exp(y ln x); x > 0.
float PowerF(float x, float y);
// Decimal logarithm; x > 0 (callers add LogFloor to powers).
float Log10F(float x);
// round(log2 n): the order of a power-of-two size. Returns 0 for n < 1.
int Log2Round(std::int64_t n);

// Resampling modes of Resample.
enum ResampleMode : int {
  kResampleSpline = 0,
  kResampleLinear = 1,
  kResampleLogLinear = 2,
  kResampleNearest = 3,
  kResampleLogNearest = 4,
};

// Fills yt[0..m-1] with the curve (xs, ys) of n points (xs ascending) taken at the
// ascending abscissae xt. Targets outside the source range are extrapolated from the first
// or last interval. An unknown mode leaves yt unchanged. A single-point curve is constant.
void Resample(int n, const float* xs, const float* ys, int mode, int m, const float* xt, float* yt);

}  // namespace vorn
