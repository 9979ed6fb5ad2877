#pragma once
// How long a stepped tone plays before its response is read. A step is analysed from the
// middle of a burst of repeated whole-period blocks, which is the steady state for most
// devices; near a sharp resonance (a loudspeaker's impedance peak, whose envelope decays
// with the time constant Q / (pi f)) the device still rings there, and the reading is off
// by what is left of the transient. The burst is then played again, longer, until the
// analysed block agrees with a later block of the same burst: the transient has died away.
// Noise does not make a burst grow for ever: a difference that does not shrink when the
// burst grows is no transient, and no burst grows beyond kSinMaxBurst samples.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

// The analysed block may differ from the steady state by this fraction of its value.
inline constexpr double kSinSettleTolerance = 5e-4;
// The longest burst a step plays while it waits for its device to settle: 2 s.
inline constexpr std::size_t kSinMaxBurst = 96000;

// The complex amplitudes of the analysed block of a burst (block repeats / 2) and of the
// last whole block recorded after it; `change` is their difference, `allowed` what the
// tolerance and the rounding of the samples allow.
struct SinSettleCheck {
  double change = 0.0;
  double allowed = 0.0;
  bool Settled() const { return change <= allowed; }
};
// `burst` holds the response to the burst from its first played sample on (only samples
// that were recorded while the tone played), `length` the step length L with `periods`
// whole periods.
SinSettleCheck CheckSinSettled(std::span<const std::int16_t> burst, int length, int periods,
                               int repeats);

// The bursts of one sweep, step after step. The device's decay time is learnt from a step
// whose burst had to grow (two checks at two waits) and sets how much longer the next
// burst plays; neighbouring steps ring alike, so the wait a step needed carries over to the
// next one, shortened by what its check left to spare.
class SinSettling {
 public:
  // The repeats of the step's first burst: the usual ones, or more after a ringing step.
  int FirstRepeats(int length) const;
  // After the check of a burst of `repeats`: the repeats of the next, longer burst, or 0
  // when the step is done (settled, at the longest burst, or a difference that did not
  // shrink, which is noise).
  int Next(const SinSettleCheck& check, int length, int repeats);
  // The decay time constant learnt so far, in samples (0 while none was seen).
  double DecaySamples() const { return tau_; }

 private:
  void StepDone(const SinSettleCheck& check, std::size_t wait);

  double tau_ = 0.0;
  std::size_t start_wait_ = 0;
  double step_change_ = -1.0;  // the last check's difference within the step
  std::size_t step_wait_ = 0;
};

}  // namespace vorn
