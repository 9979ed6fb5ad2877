/*
 * Carries out a process record on MLS arrays or on a stepped-sine point table, after checking the
 * operands and, for the codes that read one, loading a reference through the reference loader.
 * Each run works on copies of the data and settings and writes them back only at the very end, so
 * every refusal returns before the caller's data change. Pointwise codes go through
 * ApplyPointwise, while the merge and the MLS octave filter are handled here. The calculators also
 * switch the unit to Ohm. A result with non-finite values made from finite input is refused.
 */
#include "processing/process_engine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/filters.h"
#include "files/user_dialogs.h"
#include "mls/mls_spectrum.h"
#include "processing/process_ops.h"
#include "processing/process_reference.h"

namespace vorn {
namespace {

// Shows the refusal and returns a default outcome, whose ok is false, so callers can return it
// directly.
ProcessOutcome Refuse(const char* text, const char* caption = "WARNING") {
  ShowMessage(text, caption);
  return {};
}

// The operand checks that do not depend on the data; the refusal's text or nothing.
const char* ValueRefusal(const TProcessRecord& r) {
  // Any non-finite operand is refused first, whatever the code.
  if (!std::isfinite(r.Value1) || !std::isfinite(r.Value2) || !std::isfinite(r.Value3))
    return kInvalidInputText;
  switch (r.Code) {
    case kProcDiv:
      // Dividing by zero would leave nothing but overflowed values.
      if (r.Source == kSourceValue && r.Value1 == 0.0f && r.Value2 == 0.0f)
        return kInvalidInputText;
      break;
    case kProcDivJw:
    case kProcMulJw:
      // Both jω codes divide the frequency by Value1 in ApplyPointwise, so a zero reference
      // frequency is refused.
      if (r.Value1 == 0.0f) return kInvalidInputText;
      break;
    case kProcSpl:
      // Written as a negated comparison so that zero and negative impedances are refused;
      // ApplyPointwise takes the square root of Value3.
      if (!(r.Value3 > 0.0f)) return kInvalidInputText;
      break;
    case kProcCi:
    case kProcCv:
      // Value3 is the sense resistance Rs that both calculator formulas divide by.
      if (r.Value3 == 0.0f) return kZeroSenseText;
      break;
    default:
      break;
  }
  return nullptr;
}

// The calculators need a reference in a voltage unit; every other code, merge included, needs the
// reference in the data's own unit.
RefUnitRule UnitRuleOf(std::uint8_t code) {
  switch (code) {
    case kProcSpl:
    case kProcCi:
    case kProcCv:
      return RefUnitRule::Voltage;
    default:
      return RefUnitRule::SameAsData;
  }
}

// True when no value of any listed array is NaN or infinite; an empty array counts as finite.
bool AllFinite(std::initializer_list<const std::vector<float>*> arrays) {
  for (const auto* v : arrays)
    for (float x : *v)
      if (!std::isfinite(x)) return false;
  return true;
}
bool AllFinite(const std::vector<SinPoint>& points) {
  for (const SinPoint& p : points)
    if (!std::isfinite(p.Re) || !std::isfinite(p.Im)) return false;
  return true;
}

bool IsCalculator(std::uint8_t code) {
  return code == kProcCi || code == kProcCv;
}

// ---- MLS ----------------------------------------------------------------------------------

ProcessOutcome MlsFilter(const TProcessRecord& r, const TMlsSettings& s, TMlsArrays& a) {
  // Value1 is the centre frequency in Hz and Value2 the bandwidth in octaves.
  const double fc = r.Value1, bw = r.Value2;
  if (!(fc >= 2.0 * s.StartFreq && fc <= 0.9 * s.StopFreq)) return Refuse(kFrequencyRangeText);
  // With Rate 48000 and fc 10000, bw 2 puts the upper edge at 20000 Hz and passes the check below,
  // while bw 3 gives about 28284 Hz and is refused.
  if (!(bw > 0.0 && bw <= 10.0)) return Refuse(kBandwidthRangeText);
  // An upper edge at or above half the rate has no prewarped frequency: the design would
  // give an unstable filter.
  if (!(fc * std::pow(2.0, bw / 2) < s.Rate / 2.0)) return Refuse(kBandwidthRangeText);
  const BandpassCoefficients c = DesignBandpass(s.Rate, bw, fc);
  // Both the real and imaginary impulse are filtered, then peak, gate and spectrum are worked out
  // again from them, which is why time_data_changed is set.
  ApplyBandpass(c, a.impulse_re.data(), a.N);
  ApplyBandpass(c, a.impulse_im.data(), a.N);
  a.RecomputePeak();
  GateAndWindow(a, s);
  ForwardSpectrum(a);
  ProcessOutcome o;
  o.ok = true;
  o.time_data_changed = true;
  return o;
}

}  // namespace

ProcessOutcome ExecuteMlsProcess(const TProcessRecord& r, TMlsSettings& running, TMlsArrays& a,
                                 const ProcessPlace& place) {
  // Code 0, fewer than two points or a spectrum whose size differs from N give ok with nothing
  // changed.
  if (r.Code == kProcNone || a.N < 2 || static_cast<int>(a.spectrum_re.size()) != a.N)
    return {.ok = true};
  // Codes beyond the last known one are refused before any work.
  if (r.Code > kProcessCodeCount) return Refuse(kInvalidInputText);
  if (const char* refusal = ValueRefusal(r)) return Refuse(refusal);

  // Everything is worked on a copy and taken over only when the process succeeds.
  TMlsArrays work = a;
  TMlsSettings s = running;
  ProcessOutcome o;
  if (r.Code == kProcFilter) {
    o = MlsFilter(r, s, work);
    if (!o.ok) return o;
  } else {
    std::vector<TComplex> ref;
    const int n = a.N;
    // The transition must be a bin of the measured half of the spectrum.
    if (r.Code == kProcMerge && !(r.Value3 >= 0.0f && r.Value3 < s.Rate / 2.0f))
      return Refuse(kFrequencyRangeText);
    if (UsesReference(r)) {
      const auto loaded = LoadMlsReference(r.FileName, place.data_folder, s, UnitRuleOf(r.Code));
      if (!loaded) return {};
      ref.resize(n);
      for (int k = 0; k < n; ++k) ref[k] = {loaded->re[k], loaded->im[k]};
      // Only a warning: the merge is still carried out.
      if (r.Code == kProcMerge && loaded->settings.StartFreq > r.Value3)
        ShowMessage(kTransitionLowText, "WARNING");
    }
    std::vector<TComplex> h(n);
    for (int k = 0; k < n; ++k) h[k] = {work.spectrum_re[k], work.spectrum_im[k]};
    if (r.Code == kProcMerge) {
      // Example: Rate 48000 and n 4096 give a step of 11.71875 Hz, so a transition at 1000 Hz
      // gives m = 85.
      const double step = static_cast<double>(s.Rate) / n;
      const int m = static_cast<int>(r.Value3 / step);
      // K scales the reference to equal the data at bin m; bins 0..m become ref[k]/K and the bins
      // above m keep the measured values.
      const TComplex K = GuardedDiv(ref[m], h[m]);
      for (int k = 0; k <= m; ++k) h[k] = GuardedDiv(ref[k], K);
    } else {
      std::vector<double> freq(n);
      const double extra = r.Code == kProcTimeShift ? 1.0e-18 : 0.0;
      for (int k = 0; k < n; ++k) freq[k] = static_cast<double>(k) * s.Rate / n + extra;
      // Bin 0 is kept so the jω codes can put its real part back after the operation.
      const TComplex h0 = h[0];
      ApplyPointwise(r, h, freq, ref);
      // Bin 0 has no frequency to divide or multiply by.
      if (r.Code == kProcDivJw) h[0] = {h0.Re, 1.0e-18f};
      if (r.Code == kProcMulJw) h[0] = {h0.Re, 1.0f / 1.0e-18f};
    }
    for (int k = 0; k < n; ++k) {
      work.spectrum_re[k] = h[k].Re;
      work.spectrum_im[k] = h[k].Im;
    }
    o.ok = true;
    // Only division by a reference file makes the result a ratio of two responses.
    o.relative = r.Code == kProcDiv && r.Source == kSourceFile;
    if (IsCalculator(r.Code)) {
      s.Unit = kMlsOhm;
      o.unit_ohm = true;
      o.time_data_changed = true;
      // The spectrum now holds an impedance, so the impulse is rebuilt from it.
      ImpulseFromSpectrum(work);
    }
  }
  // Values beyond the range of the data's numbers (a shift of thousands of dB) are not a
  // result: finite data stay as they were.
  if (!AllFinite({&work.spectrum_re, &work.spectrum_im, &work.impulse_re, &work.impulse_im}) &&
      AllFinite({&a.spectrum_re, &a.spectrum_im, &a.impulse_re, &a.impulse_im}))
    return Refuse(kInvalidInputText);
  // The relative flag reaches the settings only on success, together with the data.
  if (o.relative) s.ProcessedRelative = 1;
  a = std::move(work);
  running = s;
  return o;
}

ProcessOutcome ExecuteSinProcess(const TProcessRecord& r, SinProcessTable& t,
                                 const ProcessPlace& place) {
  // An empty table or code 0 gives ok with nothing changed.
  if (r.Code == kProcNone || t.Points.empty()) return {.ok = true};
  // The octave filter is refused for stepped-sine data.
  if (r.Code > kProcessCodeCount || r.Code == kProcFilter) return Refuse(kInvalidInputText);
  if (const char* refusal = ValueRefusal(r)) return Refuse(refusal);

  SinProcessTable work = t;
  std::vector<TComplex> ref;
  std::optional<SinProcessTable> loaded;
  if (UsesReference(r)) {
    // Only the merge skips the same-grid check, as it joins two frequency ranges rather than
    // combining points by index.
    loaded = LoadSinReference(r.FileName, place.data_folder, t, UnitRuleOf(r.Code),
                              r.Code != kProcMerge);
    if (!loaded) return {};
    for (const SinPoint& p : loaded->Points) ref.push_back({p.Re, p.Im});
    if (r.Code == kProcMerge && loaded->FreqMin > r.Value3)
      ShowMessage(kTransitionLowText, "WARNING");
  }
  ProcessOutcome o;
  if (r.Code == kProcMerge) {
    const double ft = r.Value3;
    // Index of the first point at or above the transition, or the last point when none is.
    // Example: reference 10, 20, 40, 80 Hz and data 20, 40, 80, 160 Hz with ft 40 give i 2 and j
    // 1.
    const auto first_at = [ft](const std::vector<SinPoint>& p) {
      std::size_t i = 0;
      while (i + 1 < p.size() && p[i].Freq < ft) ++i;
      return i;
    };
    const std::size_t i = first_at(loaded->Points), j = first_at(t.Points);
    // The merged table (reference below i, data from j on) may not exceed kSinMaxPoints; in the
    // example above it holds 2 + 3 = 5 points.
    if (i + (t.Points.size() - j) > static_cast<std::size_t>(kSinMaxPoints))
      return Refuse(kRefLimitsText);
    // K scales the reference to equal the data at the transition point.
    const TComplex K = GuardedDiv(ref[i], {t.Points[j].Re, t.Points[j].Im});
    std::vector<SinPoint> merged;
    for (std::size_t k = 0; k < i; ++k) {
      const TComplex v = GuardedDiv(ref[k], K);
      merged.push_back({loaded->Points[k].Freq, v.Re, v.Im});
    }
    // The data from the transition on are taken over unchanged.
    merged.insert(merged.end(), t.Points.begin() + static_cast<std::ptrdiff_t>(j), t.Points.end());
    work.Points = std::move(merged);
  } else {
    std::vector<TComplex> h;
    std::vector<double> freq;
    for (const SinPoint& p : work.Points) {
      h.push_back({p.Re, p.Im});
      freq.push_back(p.Freq);
    }
    ApplyPointwise(r, h, freq, ref);
    for (std::size_t i = 0; i < h.size(); ++i) {
      work.Points[i].Re = h[i].Re;
      work.Points[i].Im = h[i].Im;
    }
    // As in the MLS path, dividing by a file marks the result as relative.
    o.relative = r.Code == kProcDiv && r.Source == kSourceFile;
    if (IsCalculator(r.Code)) {
      work.Unit = kMlsOhm;
      o.unit_ohm = true;
    }
  }
  // Non-finite input is passed through; only newly produced infinities or NaNs are refused.
  if (!AllFinite(work.Points) && AllFinite(t.Points)) return Refuse(kInvalidInputText);
  o.ok = true;
  t = std::move(work);
  return o;
}

}  // namespace vorn
