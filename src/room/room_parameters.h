#pragma once
// Room-acoustic parameters of an impulse response by ISO 3382-1, per octave band 63 Hz ...
// 8 kHz and over the whole band: early decay time EDT (0 to -10 dB), T20 (-5 to -25 dB),
// T30 (-5 to -35 dB), clarity C50 and C80, definition D50 and centre time Ts. Decays come
// from the backward integral with the background noise removed (decay_analysis.h); a
// figure whose evaluation range does not end at least 10 dB above the point where the
// decay meets the noise is not available, and so is a band above what the rate carries.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn {

// An impulse response as any measurement gives it.
struct RoomImpulse {
  std::vector<float> samples;
  double rate = 48000;
};

struct RoomBand {
  std::string label;                    // "63" ... "8k", or "Lin" for the whole band
  double centre = 0;                    // exact mid-band frequency, Hz; 0 for the whole band
  double decay_range_db = 0;            // how far the backward integral falls before the noise
  std::optional<double> edt, t20, t30;  // seconds
  std::optional<double> c50, c80;       // dB
  std::optional<double> d50;            // fraction of the energy, 0 ... 1
  std::optional<double> ts;             // seconds
};

struct RoomParameters {
  double rate = 0;
  std::size_t onset = 0;        // sample where the response starts (-20 dB of its peak)
  std::vector<RoomBand> bands;  // the octave bands, lowest first, then the whole band
};

RoomParameters ComputeRoomParameters(std::span<const float> samples, double rate);
inline RoomParameters ComputeRoomParameters(const RoomImpulse& ir) {
  return ComputeRoomParameters(ir.samples, ir.rate);
}

// The sample where the response first comes within 20 dB of its largest squared value.
std::size_t ImpulseOnset(std::span<const float> samples);

}  // namespace vorn
