#include "room/decay_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

constexpr double kTiny = 1e-300;
// Where the regressions of the decay end above the noise, dB.
constexpr double kAboveNoise = 10.0;

double Db(double e) {
  return 10.0 * std::log10(std::max(e, kTiny));
}

// Mean energy over consecutive intervals of `width` samples, in dB, with their centre
// times in samples.
struct Envelope {
  std::vector<double> t, level;
};
Envelope Smooth(std::span<const double> e, std::size_t width) {
  Envelope env;
  width = std::max<std::size_t>(width, 1);
  for (std::size_t i = 0; i + width <= e.size(); i += width) {
    double sum = 0;
    for (std::size_t k = i; k < i + width; ++k) sum += e[k];
    env.t.push_back(static_cast<double>(i) + 0.5 * static_cast<double>(width - 1));
    env.level.push_back(Db(sum / static_cast<double>(width)));
  }
  return env;
}

struct Line {
  double intercept = 0, slope = 0;  // dB, dB per sample
  bool ok = false;
  double At(double t) const { return intercept + slope * t; }
};

Line Regress(const std::vector<double>& t, const std::vector<double>& y, std::size_t from,
             std::size_t to) {
  Line l;
  if (to <= from + 1 || to > t.size()) return l;
  const double n = static_cast<double>(to - from);
  double st = 0, sy = 0;
  for (std::size_t i = from; i < to; ++i) {
    st += t[i];
    sy += y[i];
  }
  const double mt = st / n, my = sy / n;
  double stt = 0, sty = 0;
  for (std::size_t i = from; i < to; ++i) {
    stt += (t[i] - mt) * (t[i] - mt);
    sty += (t[i] - mt) * (y[i] - my);
  }
  if (!(stt > 0)) return l;
  l.slope = sty / stt;
  l.intercept = my - l.slope * mt;
  l.ok = l.slope < 0;
  return l;
}

double MeanFrom(std::span<const double> e, std::size_t from) {
  from = std::min(from, e.size() - 1);
  double sum = 0;
  for (std::size_t k = from; k < e.size(); ++k) sum += e[k];
  return sum / static_cast<double>(e.size() - from);
}

}  // namespace

DecayFit FitDecay(std::span<const double> energy, double rate) {
  DecayFit fit;
  const std::size_t n = energy.size();
  if (n < 16) return fit;
  // 1-2: a coarse envelope (20 ms intervals) and the noise of the last tenth.
  const auto coarse = static_cast<std::size_t>(std::max(1.0, 0.02 * rate));
  Envelope env = Smooth(energy, coarse);
  if (env.level.size() < 3) return fit;
  double noise_db = Db(MeanFrom(energy, n - n / 10));
  // 3: the decay from its peak down to 10 dB above the noise.
  const auto peak = static_cast<std::size_t>(std::max_element(env.level.begin(), env.level.end()) -
                                             env.level.begin());
  std::size_t end = peak + 1;
  while (end < env.level.size() && env.level[end] > noise_db + kAboveNoise) ++end;
  Line line = Regress(env.t, env.level, peak, end);
  if (!line.ok) return fit;
  // 4: the first crossing of that line with the noise.
  auto crossing = [&](const Line& l) {
    return std::clamp((noise_db - l.intercept) / l.slope, 0.0, static_cast<double>(n));
  };
  double tc = crossing(line);
  for (int iteration = 0; iteration < 5; ++iteration) {
    // 5-6: intervals giving five per 10 dB of decay.
    const double per10 = 10.0 / -line.slope;
    env = Smooth(energy, static_cast<std::size_t>(std::max(1.0, per10 / 5)));
    if (env.level.size() < 3) break;
    // 7: the noise from where the line is 5 dB below it, but at least the last tenth.
    const double noise_from = std::min(tc + 5.0 / -line.slope, 0.9 * static_cast<double>(n));
    noise_db = Db(MeanFrom(energy, static_cast<std::size_t>(noise_from)));
    // 8: the late decay over 20 dB ending 10 dB above the noise (closer, the noise's own
    // energy would bend it).
    const double top = std::min(noise_db + kAboveNoise + 20.0,
                                *std::max_element(env.level.begin(), env.level.end()));
    std::size_t from = 0;
    while (from < env.level.size() && env.level[from] > top) ++from;
    std::size_t to = from;
    while (to < env.level.size() && env.level[to] > noise_db + kAboveNoise) ++to;
    const Line late = Regress(env.t, env.level, from, to);
    if (!late.ok) break;
    line = late;
    // 9-10: the new crossing, until it settles.
    const double next = crossing(line);
    const bool settled = std::abs(next - tc) < 0.001 * rate;
    tc = next;
    if (settled) break;
  }
  fit.found = true;
  fit.noise = std::pow(10.0, noise_db / 10.0);
  fit.crossing = static_cast<std::size_t>(tc);
  fit.slope_db_per_s = line.slope * rate;
  // The model decay continues from the line's value at the crossing (the noise level).
  const double r = std::pow(10.0, line.slope / 10.0);
  const double ec = std::pow(10.0, line.At(static_cast<double>(fit.crossing)) / 10.0);
  const double c = static_cast<double>(fit.crossing);
  fit.correction = ec / (1 - r);
  fit.correction_moment = ec * (c / (1 - r) + r / ((1 - r) * (1 - r)));
  return fit;
}

std::vector<double> BackwardIntegral(std::span<const double> energy, const DecayFit& fit,
                                     double rate) {
  const std::size_t n = energy.size();
  std::vector<double> s(n, 0.0);
  if (!fit.found) {
    double acc = 0;
    for (std::size_t k = n; k-- > 0;) s[k] = acc += energy[k];
    return s;
  }
  const std::size_t c = std::min(fit.crossing, n);
  const double r = std::pow(10.0, fit.slope_db_per_s / rate / 10.0);
  double model = fit.correction;
  for (std::size_t k = c; k < n; ++k) {
    s[k] = model;
    model *= r;
  }
  double acc = fit.correction;
  for (std::size_t k = c; k-- > 0;) s[k] = acc += energy[k];
  return s;
}

double DecayTime(std::span<const double> integral, double rate, double top_db, double bottom_db) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (integral.empty() || !(integral[0] > 0)) return nan;
  const double ref = integral[0];
  auto level = [&](std::size_t k) { return Db(integral[k] / ref); };
  std::size_t from = 0;
  while (from < integral.size() && level(from) > top_db) ++from;
  std::size_t to = from;
  while (to < integral.size() && level(to) >= bottom_db) ++to;
  if (to >= integral.size()) return nan;
  std::vector<double> t, y;
  t.reserve(to - from);
  y.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) {
    t.push_back(static_cast<double>(k));
    y.push_back(level(k));
  }
  const Line l = Regress(t, y, 0, t.size());
  if (!l.ok) return nan;
  return -60.0 / (l.slope * rate);
}

}  // namespace vorn
