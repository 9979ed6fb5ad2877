#include "core/complex.h"

#include <cmath>
#include <vector>

namespace vorn {

namespace {

using Ext = long double;

constexpr Ext kPi = 3.1415926535897932385L;
constexpr Ext kPhaseGuard = 1e-20L;

// ln 10 is held as a single, as the level formulas of the whole program assume.
const float kLn10 = static_cast<float>(std::log(Ext(10)));

// (trunc(x) mod 360) + frac(x) with the sign of x: exactly the remainder of x by 360.
Ext TurnRemainder(Ext x) {
  return std::fmod(x, Ext(360));
}

}  // namespace

TComplex CAdd(TComplex a, TComplex b) {
  return {static_cast<float>(Ext(a.Re) + b.Re), static_cast<float>(Ext(a.Im) + b.Im)};
}

TComplex CSub(TComplex a, TComplex b) {
  return {static_cast<float>(Ext(a.Re) - b.Re), static_cast<float>(Ext(a.Im) - b.Im)};
}

TComplex CMul(TComplex a, TComplex b) {
  return {static_cast<float>(Ext(a.Re) * b.Re - Ext(a.Im) * b.Im),
          static_cast<float>(Ext(a.Re) * b.Im + Ext(b.Re) * a.Im)};
}

TComplex CDiv(TComplex a, TComplex b) {
  const float d = static_cast<float>(Ext(b.Re) * b.Re + Ext(b.Im) * b.Im);
  return {static_cast<float>((Ext(a.Re) * b.Re + Ext(a.Im) * b.Im) / d),
          static_cast<float>((Ext(a.Im) * b.Re - Ext(a.Re) * b.Im) / d)};
}

float CAbs(TComplex a) {
  return static_cast<float>(std::sqrt(Ext(a.Re) * a.Re + Ext(a.Im) * a.Im));
}

namespace {

Ext PhaseExt(TComplex a) {
  // The guard keeps a zero real part from dividing by zero. It leans the same way as the
  // real part: added to a negative real part smaller than itself it would flip the sign of
  // the quotient and put a phase of -90 at -270.
  const Ext re = Ext(a.Re) + (a.Re < 0 ? -kPhaseGuard : kPhaseGuard);
  const Ext t = std::atan(Ext(a.Im) / re) * 180 / kPi;
  if (a.Re >= 0) return t;
  return a.Im > 0 ? t + 180 : t - 180;
}

}  // namespace

float CPhase(TComplex a) {
  return static_cast<float>(PhaseExt(a));
}

float CPhaseNear(TComplex a, float ref) {
  const Ext p = PhaseExt(a);
  const Ext whole = std::trunc(Ext(ref));
  Ext k = (whole - std::fmod(whole, Ext(360))) / 360;  // trunc(ref) div 360
  const Ext u = TurnRemainder(ref);
  if (std::fabs(p - u) > 180) k += (p >= u) ? -1 : 1;
  return static_cast<float>(p + 360 * k);
}

float WrapPhase(float x) {
  const Ext u = TurnRemainder(x);
  if (u > 180) return static_cast<float>(u - 360);
  if (u >= -180) return static_cast<float>(u);
  return static_cast<float>(u + 360);
}

TPolar RectToPolar(TComplex a) {
  return {CAbs(a), CPhase(a)};
}

TComplex PolarToRect(float mag, float phaseDeg) {
  const Ext phi = Ext(phaseDeg) * kPi / 180;
  return {static_cast<float>(mag * std::cos(phi)), static_cast<float>(mag * std::sin(phi))};
}

float PowerF(float x, float y) {
  return static_cast<float>(std::exp(Ext(y) * std::log(Ext(x))));
}

float Log10F(float x) {
  return static_cast<float>(std::log(Ext(x)) / kLn10);
}

int Log2Round(std::int64_t n) {
  if (n < 1) return 0;
  return static_cast<int>(std::nearbyint(std::log(Ext(n)) / std::log(Ext(2))));
}

namespace {

// Second derivatives of the natural-slope spline: each end follows its end chord.
void SplineSecondDerivatives(int n, const float* xs, const float* ys, std::vector<Ext>& y2) {
  std::vector<Ext> u(n);
  y2.assign(n, 0);
  y2[0] = -0.5L;
  u[0] = 0;
  for (int i = 1; i <= n - 2; ++i) {
    const Ext sig = (Ext(xs[i]) - xs[i - 1]) / (Ext(xs[i + 1]) - xs[i - 1]);
    const Ext p = sig * y2[i - 1] + 2;
    y2[i] = (sig - 1) / p;
    Ext ui = (Ext(ys[i + 1]) - ys[i]) / (Ext(xs[i + 1]) - xs[i]) -
             (Ext(ys[i]) - ys[i - 1]) / (Ext(xs[i]) - xs[i - 1]);
    u[i] = (6 * ui / (Ext(xs[i + 1]) - xs[i - 1]) - sig * u[i - 1]) / p;
  }
  // With two points there is no interior equation; the first chord fixes both ends.
  const Ext un = n >= 3 ? u[n - 2] : 0;
  y2[n - 1] = (0 - 0.5L * un) / (0.5L * y2[n - 2] + 1);
  for (int i = n - 2; i >= 0; --i) y2[i] = y2[i] * y2[i + 1] + u[i];
}

}  // namespace

void Resample(int n, const float* xs, const float* ys, int mode, int m, const float* xt,
              float* yt) {
  if (m <= 0 || n <= 0) return;
  if (mode < kResampleSpline || mode > kResampleLogNearest) return;
  if (n == 1) {
    // No interval to interpolate on: the curve is the constant ys[0].
    for (int k = 0; k < m; ++k) yt[k] = ys[0];
    return;
  }
  std::vector<Ext> y2;
  if (mode == kResampleSpline) SplineSecondDerivatives(n, xs, ys, y2);

  int i = 1;
  while (xt[0] > xs[i] && i < n - 1) ++i;
  for (int k = 0; k < m; ++k) {
    const int j = i - 1;
    const Ext x = xt[k];
    Ext y = yt[k];
    switch (mode) {
      case kResampleSpline: {
        const Ext h = Ext(xs[i]) - xs[j];
        const Ext A = (Ext(xs[i]) - x) / h;
        const Ext B = (x - xs[j]) / h;
        y = A * ys[j] + B * ys[i] + ((A * A * A - A) * y2[j] + (B * B * B - B) * y2[i]) * h * h / 6;
        break;
      }
      case kResampleLinear:
        y = ys[j] + (x - xs[j]) * (Ext(ys[i]) - ys[j]) / (Ext(xs[i]) - xs[j]);
        break;
      case kResampleLogLinear: {
        const Ext lj = std::log(Ext(xs[j]));
        const Ext li = std::log(Ext(xs[i]));
        y = ys[j] + (std::log(x) - lj) * (Ext(ys[i]) - ys[j]) / (li - lj);
        break;
      }
      case kResampleNearest:
        y = (x <= (Ext(xs[j]) + xs[i]) / 2) ? ys[j] : ys[i];
        break;
      case kResampleLogNearest:
        y = (std::log(x) <= (std::log(Ext(xs[j])) + std::log(Ext(xs[i]))) / 2) ? ys[j] : ys[i];
        break;
    }
    yt[k] = static_cast<float>(y);
    if (k + 1 < m) {
      while (xt[k + 1] > xs[i] && i < n - 1) ++i;
    }
  }
}

}  // namespace vorn
