#include "sine/sine_settling.h"

#include <algorithm>
#include <cmath>

#include "sine/sine_analysis.h"
#include "sine/sine_plan.h"

namespace vorn {

namespace {

double Distance(const TComplex& a, const TComplex& b) {
  return std::hypot(static_cast<double>(a.Re) - b.Re, static_cast<double>(a.Im) - b.Im);
}

// Samples played before the analysed block of a burst of `repeats`.
std::size_t Wait(int length, int repeats) {
  return static_cast<std::size_t>(length) * static_cast<std::size_t>(repeats / 2);
}

// The fewest repeats (at least the usual ones) whose analysed block starts after `wait`
// samples, within the longest burst.
int RepeatsFor(int length, double wait) {
  const std::size_t l = static_cast<std::size_t>(length);
  const double blocks = std::ceil(std::max(wait, 0.0) / static_cast<double>(l));
  const std::size_t most = kSinMaxBurst / l;
  const std::size_t wanted =
      2 * static_cast<std::size_t>(std::min(blocks, static_cast<double>(most)));
  return static_cast<int>(std::max<std::size_t>(SinRepeats(length), std::min(wanted, most)));
}

}  // namespace

SinSettleCheck CheckSinSettled(std::span<const std::int16_t> burst, int length, int periods,
                               int repeats) {
  SinSettleCheck c;
  if (length <= 0) return c;
  const std::size_t blocks = burst.size() / static_cast<std::size_t>(length);
  const std::size_t analysed = static_cast<std::size_t>(repeats / 2);
  if (analysed >= blocks || blocks < 2) return c;  // nothing recorded to compare with
  // The last whole block after the analysed one, or, when there is none, the one before.
  const std::size_t other = blocks - 1 > analysed ? blocks - 1 : analysed - 1;
  auto sum = [&](std::size_t block) {
    return SinFourierSum(burst.data() + block * static_cast<std::size_t>(length), length, periods,
                         false);
  };
  const TComplex a = sum(analysed), b = sum(other);
  c.change = Distance(a, b);
  // Rounding to whole samples moves a block's sum by about 0.3 / sqrt(L): differences of a
  // few times that are no transient.
  c.allowed = kSinSettleTolerance * std::hypot(static_cast<double>(b.Re), b.Im) +
              2.0 / std::sqrt(static_cast<double>(length));
  return c;
}

int SinSettling::FirstRepeats(int length) const {
  if (length <= 0) return SinRepeats(length);
  return RepeatsFor(length, static_cast<double>(start_wait_));
}

int SinSettling::Next(const SinSettleCheck& check, int length, int repeats) {
  const std::size_t wait = length > 0 ? Wait(length, repeats) : 0;
  // Two checks of one step at two waits: the difference fell as the transient decays.
  if (step_change_ > 0.0 && check.change > 0.0 && check.change < step_change_ && wait > step_wait_)
    tau_ = static_cast<double>(wait - step_wait_) / std::log(step_change_ / check.change);
  const bool noise = step_change_ >= 0.0 && check.change >= step_change_;
  if (check.Settled() || noise || length <= 0) {
    StepDone(check, wait);
    return 0;
  }
  // At least twice the wait (so that a transient has clearly shrunk at the next check,
  // and a difference that has not is noise), longer when the decay known so far says the
  // difference needs more to fall to half of what is allowed.
  double target = 2.0 * static_cast<double>(std::max<std::size_t>(wait, 1));
  if (tau_ > 0.0)
    target = std::max(
        target, static_cast<double>(wait) + tau_ * std::log(2.0 * check.change / check.allowed));
  const int next = RepeatsFor(length, target);
  if (next <= repeats) {
    StepDone(check, wait);
    return 0;
  }
  step_change_ = check.change;
  step_wait_ = wait;
  return next;
}

void SinSettling::StepDone(const SinSettleCheck& check, std::size_t wait) {
  // The next step starts where its check is expected at half of what is allowed, when this
  // step's difference was large enough to tell the decay (far inside the tolerance it may
  // be rounding alone); at half of this step's wait otherwise.
  double start = static_cast<double>(wait) / 2.0;
  if (tau_ > 0.0 && check.change > check.allowed / 16.0)
    start = std::max(
        start, static_cast<double>(wait) - tau_ * std::log(check.allowed / (2.0 * check.change)));
  start_wait_ = static_cast<std::size_t>(std::min(start, static_cast<double>(wait)));
  step_change_ = -1.0;
  step_wait_ = 0;
}

}  // namespace vorn
