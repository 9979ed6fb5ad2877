/*
 * Computes meter readings from one power spectrum p of N bins, using bins up to N/2, with df the
 * bin spacing in Hz. It produces weighted pressure and voltage levels summed over bins, a peak
 * frequency interpolated between bins, and THD and IMD taken from the peak bins. The pressure and
 * voltage readings return 0 for an unknown unit text, and the peak-based readings return 0 when
 * the spectrum has fewer than 6 bins.
 */
#include "fft/meter_readings.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vorn {
namespace {

// Added inside each log10 so that an all-zero spectrum gives a large negative level instead of
// minus infinity.
constexpr double kEps = 1.0e-18;

std::size_t Half(std::span<const float> p) {
  return p.size() / 2;
}

// Largest bin in 1 ... N/2 - 1, the first one on ties.
std::size_t PeakBin(std::span<const float> p) {
  const std::size_t h = Half(p);
  std::size_t b = 1;
  for (std::size_t i = 2; i < h; ++i)
    if (p[i] > p[b]) b = i;
  return b;
}

template <typename Weight>
double Sum(std::span<const float> p, std::size_t from, double df, Weight weight) {
  double w = 0.0;
  // Sums bins from `from` through N/2 inclusive; the size check keeps a spectrum of odd or tiny
  // length in range.
  for (std::size_t i = from; i <= Half(p) && i < p.size(); ++i) w += weight(i * df) * p[i];
  return w;
}

double One(double) {
  return 1.0;
}
double ASquared(double f) {
  const double a = AWeighting(f);
  return a * a;
}
double CSquared(double f) {
  const double c = CWeighting(f);
  return c * c;
}

}  // namespace

double CWeighting(double f) {
  const double f2 = f * f;
  return f2 / (f2 + 20.6 * 20.6) * (12200.0 * 12200.0 / (f2 + 12200.0 * 12200.0));
}

double AWeighting(double f) {
  return 1.256 * CWeighting(f) * f / std::sqrt(f * f + 107.7 * 107.7) * f /
         std::sqrt(f * f + 737.9 * 737.9);
}

double PressureReading(std::span<const float> p, double df, std::string_view unit, double sens) {
  double w;
  if (unit == "dBSPL")
    w = Sum(p, 1, df, One);
  else if (unit == "dBA")
    w = Sum(p, 1, df, ASquared);
  else if (unit == "dBC")
    w = Sum(p, 1, df, CSquared);
  else
    return 0.0;
  const double s = sens / 1000.0;
  if (!(s > 0.0)) return 0.0;
  // sens is in mV/Pa, so s is in V/Pa and w / s² is pressure squared in Pa²; 1 Pa is 94 dB SPL.
  // Example: w = 1e-6 V² with sens 1000 gives -60 + 94 = 34 dB.
  return 10.0 * std::log10(w / (s * s) + kEps) + 94.0;
}

double VoltageReading(std::span<const float> p, double df, std::string_view unit, double ref) {
  // Voltage readings start at bin 2, leaving out bins 0 and 1.
  const double w = unit == "dBR(A)" ? Sum(p, 2, df, ASquared) : Sum(p, 2, df, One);
  if (unit == "Vrms") return std::sqrt(w);
  if (unit == "mVrms") return 1000.0 * std::sqrt(w);
  if (unit == "dBV") return 10.0 * std::log10(w + kEps);
  // 0.600625 is 0.775 squared, the dBu reference voltage squared.
  if (unit == "dBu") return 10.0 * std::log10(w / 0.600625 + kEps);
  if (unit == "dBRel" || unit == "dBR(A)") return 10.0 * std::log10(w + kEps) - ref;
  return 0.0;
}

double FrequencyReading(std::span<const float> p, double df, std::uint8_t window) {
  if (Half(p) < 3) return 0.0;
  static const double kExp[] = {0.35, 2.45, 2.1, 3.5, 2.1, 21.0};
  const double e = kExp[std::min<std::uint8_t>(window, 5)];
  const std::size_t b = PeakBin(p);
  const double pb = p[b] + kEps;
  double d;
  // Moves from the peak toward the larger neighbour by 0.5 times the neighbour-to-peak ratio
  // raised to a per-window exponent; window codes above 5 use the last exponent. Example: b = 100,
  // df = 10 and a right neighbour equal to the peak give d = 0.5, so 1005 Hz.
  if (p[b + 1] > p[b - 1])
    d = 0.5 * std::pow((p[b + 1] + kEps) / pb, e);
  else
    d = -0.5 * std::pow((p[b - 1] + kEps) / pb, e);
  return std::max(0.0, (b + d) * df);
}

double ThdReading(std::span<const float> p, std::string_view unit) {
  const std::size_t h = Half(p);
  if (h < 3) return 0.0;
  const std::size_t b = PeakBin(p);
  // The peak must lie below N/4 so that its second harmonic 2b stays under N/2.
  if (b >= p.size() / 4) return 0.0;
  const double f = p[b];
  double harm = 0.0;
  for (std::size_t k = 2; k * b < h; ++k) harm += p[k * b];
  if (unit == "dB") return 10.0 * std::log10(harm / (harm + f) + kEps);
  // Example: fundamental power 1 and harmonic sum 1e-4 give about 1 %, or -40 dB.
  return 100.0 * std::sqrt(harm) / std::sqrt(harm + f + kEps);
}

double ImdReading(std::span<const float> p, std::string_view unit) {
  const std::size_t h = Half(p);
  if (h < 3) return 0.0;
  const std::size_t b1 = PeakBin(p);
  std::size_t b2 = 0;
  for (std::size_t i = 1; i < h; ++i) {
    const std::size_t dist = i > b1 ? i - b1 : b1 - i;
    // The second tone is the largest bin more than 10 bins away from the first.
    if (dist <= 10) continue;
    if (b2 == 0 || p[i] > p[b2]) b2 = i;
  }
  if (b2 == 0) return 0.0;
  std::set<long> bins;
  for (int j = -5; j <= 5; ++j) {
    for (int k = -5; k <= 5; ++k) {
      // Keeps products j·b1 + k·b2 with both orders nonzero and total order at most 5; the set
      // counts a bin reached by two combinations only once. Example: b1 = 100 and b2 = 700 give
      // 600 and 800 among others.
      if (j == 0 || k == 0 || std::abs(j) + std::abs(k) > 5) continue;
      const long bin = j * static_cast<long>(b1) + k * static_cast<long>(b2);
      if (bin <= 0 || bin >= static_cast<long>(h)) continue;
      if (bin == static_cast<long>(b1) || bin == static_cast<long>(b2)) continue;
      bins.insert(bin);
    }
  }
  double sum = 0.0;
  for (long bin : bins) sum += p[static_cast<std::size_t>(bin)];
  const double d = std::sqrt(sum);
  const double t = std::sqrt(static_cast<double>(p[b1]) + p[b2]);
  if (d + t == 0.0) return 0.0;
  if (unit == "dB") return 20.0 * std::log10(d / (d + t) + kEps);
  // d and t are amplitudes, so the percentage is the distortion amplitude over the sum of the
  // distortion and tone amplitudes.
  return 100.0 * d / (d + t);
}

}  // namespace vorn
