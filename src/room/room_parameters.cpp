#include "room/room_parameters.h"

#include <algorithm>
#include <cmath>

#include "room/decay_analysis.h"
#include "room/octave_filter.h"

namespace vorn {

namespace {

// The regression ranges and the margin the evaluation range keeps above the noise.
constexpr double kNoiseMarginDb = 10.0;

std::optional<double> Decay(const std::vector<double>& s, double rate, double range_db, double top,
                            double bottom) {
  if (range_db < -bottom + kNoiseMarginDb) return std::nullopt;
  const double t = DecayTime(s, rate, top, bottom);
  if (!std::isfinite(t)) return std::nullopt;
  return t;
}

// A band's squared response from the onset, its noise fit and its backward integral.
struct Integrated {
  std::vector<double> e;
  DecayFit fit;
  std::vector<double> s;
  double Total() const { return s.empty() ? 0.0 : s[0]; }
};

Integrated Integrate(std::vector<double> x, double rate) {
  Integrated r;
  for (double& v : x) v *= v;
  r.e = std::move(x);
  r.fit = FitDecay(r.e, rate);
  r.s = BackwardIntegral(r.e, r.fit, rate);
  return r;
}

void DecayFigures(const Integrated& d, double rate, RoomBand& b) {
  const double total = d.Total();
  if (!(total > 0) || !d.fit.found) return;
  const std::size_t c = std::min(d.fit.crossing, d.s.size() - 1);
  b.decay_range_db = -10.0 * std::log10(std::max(d.s[c] / total, 1e-300));
  b.edt = Decay(d.s, rate, b.decay_range_db, 0.0, -10.0);
  b.t20 = Decay(d.s, rate, b.decay_range_db, -5.0, -25.0);
  b.t30 = Decay(d.s, rate, b.decay_range_db, -5.0, -35.0);
}

void EnergyFigures(const Integrated& d, double rate, RoomBand& b) {
  const double total = d.Total();
  if (!(total > 0)) return;  // silence: nothing to tell
  // Energies from the (noise-free) backward integral: the energy after t is S(t).
  auto after = [&](double seconds) {
    const auto k = static_cast<std::size_t>(std::lround(seconds * rate));
    return k < d.s.size() ? d.s[k] : 0.0;
  };
  const double late50 = after(0.050), late80 = after(0.080);
  if (late50 > 0) b.c50 = 10.0 * std::log10((total - late50) / late50);
  if (late80 > 0) b.c80 = 10.0 * std::log10((total - late80) / late80);
  b.d50 = (total - late50) / total;
  // Centre time: the first moment of the measured part plus that of the model tail.
  const std::size_t end = d.fit.found ? std::min(d.fit.crossing, d.e.size()) : d.e.size();
  double moment = d.fit.found ? d.fit.correction_moment : 0.0;
  for (std::size_t k = 0; k < end; ++k) moment += static_cast<double>(k) * d.e[k];
  b.ts = moment / total / rate;
}

std::vector<double> FromOnset(const std::vector<double>& x, std::size_t onset) {
  return std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(std::min(onset, x.size())),
                             x.end());
}

}  // namespace

std::size_t ImpulseOnset(std::span<const float> samples) {
  double peak = 0;
  for (float v : samples) peak = std::max(peak, static_cast<double>(v) * v);
  if (!(peak > 0)) return 0;
  for (std::size_t k = 0; k < samples.size(); ++k)
    if (static_cast<double>(samples[k]) * samples[k] >= 0.01 * peak) return k;
  return 0;
}

RoomParameters ComputeRoomParameters(std::span<const float> samples, double rate) {
  RoomParameters p;
  p.rate = rate;
  p.onset = ImpulseOnset(samples);
  // Bands are filtered over the whole record and analysed from the onset of the
  // whole-band response: the decays filtered backwards in time, so that the filters' own
  // ringing does not lengthen them (it matters in the low bands), the energy ratios
  // forwards, so that the direct sound stays after the onset.
  const OctaveFilterBank bank(samples, rate);
  for (int i = 0; i < kOctaveBandCount; ++i) {
    RoomBand b;
    b.label = kOctaveBandLabels[static_cast<std::size_t>(i)];
    b.centre = OctaveBandCentre(i);
    if (OctaveBandFits(b.centre, rate)) {
      DecayFigures(Integrate(FromOnset(bank.Band(b.centre, true), p.onset), rate), rate, b);
      EnergyFigures(Integrate(FromOnset(bank.Band(b.centre), p.onset), rate), rate, b);
    }
    p.bands.push_back(std::move(b));
  }
  RoomBand lin;
  lin.label = "Lin";
  const Integrated whole =
      Integrate(FromOnset(std::vector<double>(samples.begin(), samples.end()), p.onset), rate);
  DecayFigures(whole, rate, lin);
  EnergyFigures(whole, rate, lin);
  p.bands.push_back(std::move(lin));
  return p;
}

}  // namespace vorn
