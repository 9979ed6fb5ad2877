// The analog gains of the virtual lab's board: the nominal design and the lab board's own,
// which differs from it in every stage by a few percent.

#include <cmath>

#include "hardware/virtual_lab.h"

namespace vorn {

LabBoardGains NominalLabBoard() {
  LabBoardGains g;
  g.vref = 1.78;
  g.max_out = kSimMaxOutVolts;
  // The pad takes the full-scale output down by 30 dB from +12 dBu, to 0.1 V rms: a padded
  // output of 1 V nominal fits range -2 and gains of +20 dB on range 0.
  g.pad = 0.1 / kSimMaxOutVolts;
  g.converter = 1.0;
  g.stage_p = std::pow(10.0, -1.5);
  g.stage_q = std::pow(10.0, -0.5);
  g.stage_r = 10.0;
  g.mixer_db = 20.0;
  g.atten_db = 1.5;
  g.atten_ripple = 0.0;
  return g;
}

LabBoardGains LabBoard() {
  const LabBoardGains n = NominalLabBoard();
  LabBoardGains g = n;
  g.vref = 1.7625;  // the reference of this front end, in its memory
  g.max_out = n.max_out * 1.031;
  g.pad = n.pad * 0.964;
  g.converter = 0.981;
  g.stage_p = n.stage_p * 1.027;
  g.stage_q = n.stage_q * 0.972;
  g.stage_r = n.stage_r * 1.034;
  g.mixer_db = 20.6;      // +3 % at the +10 dB stage, +7 % at full volume
  g.atten_ripple = 0.03;  // steps up to 3 % off, alternating
  return g;
}

double LabBoardGains::Attenuator(double step) const {
  return std::pow(10.0, -atten_db * step / 20.0) * (1.0 + atten_ripple * std::sin(0.9 * step));
}

double LabBoardGains::RecordGain(std::uint16_t value) const {
  return std::pow(10.0, mixer_db / 20.0 * value / 65535.0);
}

double LabBoardGains::InputFactor(bool p, bool q, bool r, std::uint16_t record_gain) const {
  double g = converter;
  if (p) g *= stage_p;
  if (q) g *= stage_q;
  if (r) g *= stage_r;
  return g * RecordGain(record_gain);
}

double LabBoardGains::RangeGain(int range, int mixer_mid) const {
  const auto mid = static_cast<std::uint16_t>(mixer_mid);
  switch (range) {
    case 4:
      return InputFactor(true, true, false, 0);
    case 3:
      return InputFactor(true, false, false, 0);
    case 2:
      return InputFactor(true, false, false, mid);
    case 1:
      return InputFactor(false, true, false, 0);
    case 0:
      return InputFactor(false, false, false, 0);
    case -1:
      return InputFactor(false, false, false, mid);
    case -2:
      return InputFactor(false, false, true, 0);
    case -3:
      return InputFactor(false, false, true, mid);
    default:
      return InputFactor(false, false, true, 65535);
  }
}

}  // namespace vorn
