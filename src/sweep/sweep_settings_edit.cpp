/*
 * Holds the rules of the sweep settings: the highest stop frequency, the response size a tail can
 * hold, the dialog's tail change and the full check that returns the first broken rule's text.
 * SetSweepTail and the size rule both go through SweepSizeForTail.
 */
#include "sweep/sweep_settings_edit.h"

#include <cmath>

#include "core/mls_sequence.h"

namespace vorn {

float SweepMaxStopFreq(std::uint16_t rate) {
  return rate / 2.0f;
}

std::int32_t SweepSizeForTail(float tail_seconds, std::uint16_t rate) {
  const double samples = static_cast<double>(tail_seconds) * rate;
  std::int32_t n = kSweepMinSize;
  while (n < kSweepMaxSize && 2.0 * n <= samples) n *= 2;
  return n;
}

void SetSweepTail(TSweepSettings& s, float tail_seconds) {
  s.TailSeconds = tail_seconds;
  const std::int32_t fit = SweepSizeForTail(tail_seconds, s.Rate);
  // Only shrinks: a longer tail leaves a smaller Size as it is.
  if (s.Size > fit) s.Size = fit;
}

std::optional<std::string> SweepSettingsProblem(const TSweepSettings& s) {
  // Rules are tested in order and the first failure returns, so the order decides which message a
  // record with several faults shows.
  if (s.Rate != 48000) return "The sweep is played at 48000 Hz";
  // Written so that NaN fails every test.
  if (!(s.StartFreq >= kSweepMinFreq)) return "The start frequency must be at least 1 Hz";
  if (!(s.StopFreq <= SweepMaxStopFreq(s.Rate)))
    return "The stop frequency must not be above half the sampling rate";
  if (!(s.StopFreq >= kSweepMinRatio * s.StartFreq))
    return "The stop frequency must be at least 8 times the start frequency";
  if (!(s.Seconds >= kSweepMinSeconds && s.Seconds <= kSweepMaxSeconds))
    return "The sweep must last 0.5 ... 60 s";
  if (!(s.TailSeconds >= kSweepMinTail && s.TailSeconds <= kSweepMaxTail))
    return "The silence after the sweep must last 0.1 ... 30 s";
  if (s.Averages < 1 || s.Averages > kSweepMaxAverages) return "Averages must be 1 ... 1000";
  if (!IsMlsSize(s.Size)) return "The impulse response size must be 4096 ... 131072";
  // A 0.1 s tail holds 4800 samples, so only 4096 passes here.
  if (s.Size > SweepSizeForTail(s.TailSeconds, s.Rate))
    return "The impulse response is longer than the silence after the sweep";
  if (s.Channel > 2) return "The input channel must be A, B or BAL";
  if (s.Unit > kMlsDbrel) return "The unit must be dBV, dBu, dBSPL or dBRel";
  if (s.Alignment > kAlignReference) return "The alignment must be latency or reference";
  if (s.Alignment == kAlignReference && s.Channel != 0)
    return "A loop-back reference on channel B needs the measurement on channel A";
  if (!std::isfinite(s.OutputLevel)) return "The output level is not a number";
  if (!std::isfinite(s.RelRef)) return "The dBRel reference is not a number";
  return std::nullopt;
}

}  // namespace vorn
