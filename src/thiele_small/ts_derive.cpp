/*
 * Derives the mechanical and acoustical parameters from a second measurement.
 * ApplySecondMeasurement clears the second block and computes it from its curve with the main
 * block's Re, then picks one of the two derivations. Each derivation runs Check before it writes
 * anything, gets Cms its own way and lets FromCompliance fill the rest from Cms. DeriveCommon then
 * adds RMT, RAT and the efficiency. The results are written only into the main block; the second
 * block supplies just its Fs and ZMax.
 */
#include "thiele_small/ts_derive.h"

#include <cmath>
#include <numbers>

namespace vorn {
namespace {

// Only the BadInput case passes "WARNING"; every other failure keeps the default caption.
TSDeriveResult Fail(TSDeriveStatus s, std::string message, std::string caption = "ERROR") {
  return {s, std::move(message), std::move(caption)};
}

// A main block the derivations can divide by: a successful free-air computation.
bool HasMainResult(const TTSParams& m) {
  // FromCompliance divides by Qes and RES and squares Re, and Mms depends on Fs, so all four must
  // be positive.
  return m.Fs > 0.0f && m.Re > 0.0f && m.Qes > 0.0f && m.RES > 0.0f;
}

TSDeriveResult Check(const TTSParams& main, const TTSParams& second, float amount) {
  if (!HasMainResult(main))
    return Fail(TSDeriveStatus::NoMainResult,
                "No free-air parameters yet: compute them from the free-air curve first.");
  // The negated test also treats a NaN resonance as no result.
  if (!(second.Fs > 0.0f))
    return Fail(TSDeriveStatus::NoSecondResult,
                "The second impedance curve shows no usable resonance; nothing was derived.");
  if (!(amount > 0.0f) || !(main.Diameter > 0.0f))
    return Fail(TSDeriveStatus::BadInput, "Invalid Input Values", "WARNING");
  return {};
}

// Everything that follows from Cms (mm/N) and the diameter, shared by both methods.
void FromCompliance(TTSParams& m, double cms) {
  const double fs = m.Fs;
  const double mms = 1e6 / (kTsFourPi2 * fs * fs * cms);
  const double d = m.Diameter / 1000.0;
  const double sd = std::numbers::pi * d * d / 4.0;
  const double qes = m.Qes, re = m.Re;
  // BL = (Re² / Qes² · Mms / Cms)^(1/4), which is the square root of Re / Qes · √(Mms / Cms).
  const double bl = std::pow(re * re / (qes * qes) * mms / cms, 0.25);
  const double rms = bl * bl / m.RES;
  m.Cms = static_cast<float>(cms);
  m.Mms = static_cast<float>(mms);
  m.SD = static_cast<float>(sd);
  // The subtracted air load grows with SD^1.5, so a large cone can give an MMD well below Mms.
  m.MMD = static_cast<float>(mms - kTsAirLoad * std::pow(sd, 1.5) * 1000.0);
  m.BL = static_cast<float>(bl);
  m.Rms = static_cast<float>(rms);
  m.RAS = static_cast<float>(rms / (sd * sd));
  m.MAS = static_cast<float>(mms / 1000.0 / (sd * sd));
}

}  // namespace

TSDeriveResult DeriveWithAddedMass(TTSParams& m, const TTSParams& second) {
  if (TSDeriveResult r = Check(m, second, m.AddedMass); r.status != TSDeriveStatus::Done) return r;
  const double fs = m.Fs, fsm = second.Fs;
  // Equal frequencies are refused too, since they would give a Cms of 0.
  if (fsm >= fs) return Fail(TSDeriveStatus::WrongSide, kTsMassWrongSide);
  m.FsAddedMass = second.Fs;
  m.ZMaxAddedMass = second.ZMax;
  // The compliance comes from the relative shift of the resonance: with fs 50 Hz and fsm 40 Hz,
  // (2500 − 1600) / (2500 · 1600) = 2.25e-4 before dividing by the mass and the constants.
  const double cms = (fs * fs - fsm * fsm) * 1e6 / (kTsFourPi2 * fs * fs * fsm * fsm * m.AddedMass);
  FromCompliance(m, cms);
  const double sd = m.SD;
  const double cas = sd * sd * cms / 1000.0;
  m.CAS = static_cast<float>(cas);
  m.VAS = static_cast<float>(cas * kTsRhoC2 * 1000.0);
  DeriveCommon(m);
  return {};
}

TSDeriveResult DeriveWithKnownVolume(TTSParams& m, const TTSParams& second) {
  if (TSDeriveResult r = Check(m, second, m.KnownVol); r.status != TSDeriveStatus::Done) return r;
  const double fs = m.Fs, fc = second.Fs;
  if (fc <= fs) return Fail(TSDeriveStatus::WrongSide, kTsVolumeWrongSide);
  m.FsKnownVol = second.Fs;
  m.ZMaxKnownVol = second.ZMax;
  // Vas = Vb · ((fc / fs)² − 1): a 10 l box that raises 50 Hz to 100 Hz gives 10 · (4 − 1) = 30 l.
  const double vas = m.KnownVol * ((fc / fs) * (fc / fs) - 1.0);
  const double cas = vas / (kTsRhoC2 * 1000.0);
  const double d = m.Diameter / 1000.0;
  const double sd = std::numbers::pi * d * d / 4.0;
  m.VAS = static_cast<float>(vas);
  m.CAS = static_cast<float>(cas);
  // This inverts the added-mass path's cas = sd² · cms / 1000, so both methods hand FromCompliance
  // the same kind of Cms.
  FromCompliance(m, cas * 1000.0 / (sd * sd));
  DeriveCommon(m);
  return {};
}

void DeriveCommon(TTSParams& m) {
  const double bl2 = static_cast<double>(m.BL) * m.BL;
  const double re = m.Re, sd = m.SD;
  if (re > 0.0) m.RMT = static_cast<float>(bl2 / re + m.Rms);
  if (re > 0.0 && sd > 0.0) m.RAT = static_cast<float>(bl2 / (re * sd * sd) + m.RAS);
  // Without a volume or an electrical Q there is no efficiency to speak of.
  const double fs = m.Fs;
  // When Qes is not positive, e0 is 0. The test below also skips an infinite or NaN e0, so dBSPL
  // and Eta then keep their earlier values.
  const double e0 = m.Qes > 0.0f ? fs * fs * fs * m.VAS / m.Qes * kTsEfficiencyConstant : 0.0;
  if (e0 > 0.0 && std::isfinite(e0)) {
    m.dBSPL = static_cast<float>(10.0 * std::log10(e0) + kTsSensitivityDb);
    m.Eta = static_cast<float>(100.0 * e0);
  }
}

TSDeriveResult ApplySecondMeasurement(TTSParams& main, TTSParams& second, TSMethod method,
                                      const TSImpedanceCurve& curve, bool mse,
                                      const std::string& date, int* status) {
  // A failed second computation must not leave the figures of an earlier one behind.
  second = TTSParams{};
  // ComputeTsFromCurve stops with kTsNoRe unless Re is positive, so the second block needs the
  // main block's Re before it runs.
  second.Re = main.Re;
  const int s = ComputeTsFromCurve(second, curve, mse, date).status;
  if (status) *status = s;
  if (s != kTsOk) {
    // A missing free-air result is reported first, in the same order Check uses.
    if (!HasMainResult(main))
      return Fail(TSDeriveStatus::NoMainResult,
                  "No free-air parameters yet: compute them from the free-air curve first.");
    return Fail(TSDeriveStatus::NoSecondResult,
                "The second impedance curve shows no usable resonance (" + TsStatusText(s) +
                    "); nothing was derived.");
  }
  return method == TSMethod::AddedMass ? DeriveWithAddedMass(main, second)
                                       : DeriveWithKnownVolume(main, second);
}

}  // namespace vorn
