/*
 * Runs the multi-meter in one of two modes: an FFT analysis for pressure, voltage, frequency, THD
 * and IMD, or the LCR analyser for impedance. Start sets up whichever mode the chosen parameter
 * selects. ProcessPass drives the FFT, and Tick or TickFrom turn a spectrum into all five
 * readings. AfterReadings then switches units and auto-scales the bar, and Stop records the date
 * and generator state. The bar limits in force and the chosen parameter's unit record are written
 * together, so they stay equal.
 */
#include "meters/multi_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/levels.h"
#include "core/measurement_date.h"
#include "fft/meter_readings.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"

namespace vorn {
namespace {

constexpr double kEps = 1.0e-18;

// The CH BAL code selects the analyser's A-minus-B input, and unknown codes select A.
std::uint8_t AnalyserChannel(std::uint8_t channel) {
  switch (channel) {
    case kMeterChB:
      return kFftChB;
    case kMeterChBal:
      return kFftChAminusB;
    default:
      return kFftChA;
  }
}

MicInput MicOf(int mic_channel) {
  return mic_channel == 1 ? MicInput::B : MicInput::A;
}

}  // namespace

MultiMeter::MultiMeter() = default;

// ---- Choices ------------------------------------------------------------------------------

bool MultiMeter::SetParameter(int parameter) {
  // The separator and out-of-range codes are refused. Otherwise the bar goes back to the unit's
  // starting limits, not the ones stored in the record.
  if (!IsMeterParameter(parameter)) return false;
  settings.Parameter = static_cast<std::uint8_t>(parameter);
  ResetBar();
  return true;
}

void MultiMeter::SetUnit(const std::string& unit) {
  TMeterUnit& u = settings.Units[settings.Parameter];
  // Choosing the same unit again keeps the current bar. Units not offered, such as "mVrms", are
  // ignored, so they are reached only by switching.
  if (u.Unit == unit) return;
  const auto offered = MeterUnitsOffered(settings.Parameter);
  if (std::find(offered.begin(), offered.end(), unit) == offered.end()) return;
  u.Unit = unit;
  u.Decimals = UnitDecimals(unit);
  ResetBar();
}

void MultiMeter::SetChannel(std::uint8_t channel) {
  settings.Channel = channel <= kMeterChBal ? channel : std::uint8_t{kMeterChA};
}

void MultiMeter::SetIntegration(std::uint8_t integration) {
  settings.Integration = integration == kMeterFast ? kMeterFast : kMeterSlow;
}

// ---- Bar ------------------------------------------------------------------------------------

void MultiMeter::ResetBar() {
  const BarLimits l = UnitBarLimits(Unit());
  SetBar({l.top, l.bottom});
}

void MultiMeter::SetBar(Bar b) {
  // A non-finite bar or one with top not above bottom is dropped, so a move that would collapse
  // the bar leaves it as it is.
  if (!std::isfinite(b.top) || !std::isfinite(b.bottom) || !(b.top > b.bottom)) return;
  settings.BarTop = b.top;
  settings.BarBottom = b.bottom;
  TMeterUnit& u = settings.Units[settings.Parameter];
  u.BarTop = b.top;
  u.BarBottom = b.bottom;
}

void MultiMeter::MoveBarUp() {
  SetBar(MoveBar(CurrentBar(), Unit(), true));
}
void MultiMeter::MoveBarDown() {
  SetBar(MoveBar(CurrentBar(), Unit(), false));
}
void MultiMeter::ExpandBar() {
  SetBar(vorn::ExpandBar(CurrentBar(), Unit(), Readings[settings.Parameter]));
}
void MultiMeter::CompressBar() {
  SetBar(vorn::CompressBar(CurrentBar(), Unit(), Readings[settings.Parameter]));
}

float MultiMeter::BarPosition() const {
  return BarFraction(CurrentBar(), Unit(), Readings[settings.Parameter]);
}

// ---- Reference ------------------------------------------------------------------------------

void MultiMeter::RequestCapture() {
  // The request is carried out by the next ReadSpectrum. Any other parameter cancels a pending
  // capture.
  switch (settings.Parameter) {
    case kMeterPressure:
      capture_ = MeterCapture::Sensitivity;
      break;
    case kMeterVoltage:
      capture_ = MeterCapture::Reference;
      break;
    default:
      capture_ = MeterCapture::None;
  }
}

void MultiMeter::ResetReference() {
  capture_ = MeterCapture::None;
  if (settings.Parameter == kMeterPressure) {
    // CH BAL uses microphone A's sensitivity, the same choice ReadSpectrum makes.
    SetMicSensitivity(MicOf(settings.Channel == kMeterChB ? 1 : 0), kDefaultMicSensitivity);
  } else {
    SetRelativeReferenceDb(0.0f);
  }
}

std::string MultiMeter::ReferenceInfo() const {
  char buf[96];
  if (settings.Parameter == kMeterPressure) {
    std::snprintf(buf, sizeof buf, "Microphone Sensitivity = %.1fmV/Pa",
                  MicSensitivity(MicOf(settings.Channel == kMeterChB ? 1 : 0)));
  } else {
    // The stored reference is in dB and is shown in volts: -6 dB gives 0.501 V.
    std::snprintf(buf, sizeof buf, "Reference Level = %.3fV",
                  std::pow(10.0, RelativeReferenceDb() / 20.0));
  }
  return buf;
}

// ---- Measuring ------------------------------------------------------------------------------

int MultiMeter::AveragesFor(std::uint8_t integration, std::uint32_t n, std::uint32_t k) {
  // No new frames means no count, and ProcessPass ignores 0.
  if (k == 0) return 0;
  // Slow averages over one second of 48 kHz samples and Fast over an eighth of that.
  const double span = integration == kMeterFast ? 48000.0 / 8.0 : 48000.0;
  // For example, Slow with n 16384 and k 4096 gives (48000-16384)/4096 = 7.7, which rounds to 8.
  const double t = std::nearbyint((span - n) / k);
  return t < 1.0 ? 1 : static_cast<int>(std::min(t, 1.0e6));
}

bool MultiMeter::Start() {
  // A second Start while running changes nothing.
  if (running_) return true;
  has_reading_ = false;
  overload_ = false;
  target_ = 0;
  if (LcrMode()) {
    // LCR measurement always uses channel A with Fast integration, and the generator is stopped
    // before the LCR analyser starts.
    settings.Channel = kMeterChA;
    settings.Integration = kMeterFast;
    StopGenerator();
    lcr_.Start();
    running_ = true;
    return true;
  }
  settings.Size = MeterFftSize(settings.Integration);
  TFFTSettings s;
  s.Size = settings.Size;
  s.Rate = 48000;
  s.Window = kFftHanning;
  s.Channel = AnalyserChannel(settings.Channel);
  s.FreeRun = 1;
  s.IntTrigger = 0;
  s.AvgMode = kFftAvgExp;
  // A single average to begin with; ProcessPass raises it once the pass rate is known.
  s.TargetAverages = 1;
  s.Unit = kFftDbv;
  ApplyFrequencyRange(s);
  fft_.continue_on = false;
  fft_.Edited() = s;
  fft_.Start();
  // The meter counts as running only if the analyser really started.
  running_ = fft_.IsRunning();
  return running_;
}

void MultiMeter::Stop() {
  if (!running_) return;
  running_ = false;
  if (lcr_.Running()) lcr_.Stop();
  fft_.Stop();
  capture_ = MeterCapture::None;
  // The date and the generator settings saved to a .met file are those taken at this stop.
  settings.Date = MeasurementDateNow();
  generator = GeneratorSettings();
}

bool MultiMeter::ProcessPass() {
  // In LCR mode the FFT is not driven; the LCR readings come through Tick.
  if (!running_ || LcrMode()) return false;
  const bool worked = fft_.ProcessPass();
  if (!fft_.IsRunning()) {
    // When the analyser stops by itself, the meter stops too, so it does not stay marked as
    // running.
    Stop();
    return worked;
  }
  const int t = AveragesFor(settings.Integration, settings.Size, fft_.NewFramesPerPass());
  // A new count restarts the average: only a real change of the pace is followed.
  if (t > 0 && (target_ == 0 || t * 2 > target_ * 3 || t * 3 < target_ * 2)) {
    fft_.SetTargetAveragesText(std::to_string(t));
    target_ = t;
  }
  return worked;
}

void MultiMeter::Tick() {
  if (!running_) return;
  if (LcrMode()) {
    const int p = settings.Parameter;
    // Only the chosen impedance and the frequency are updated; the other readings keep their
    // values.
    Readings[p] = lcr_.Reading(p, settings.Units[p].Unit);
    Readings[kMeterFrequency] = lcr_.Frequency();
    overload_ = false;
    has_reading_ = true;
    AfterReadings();
    return;
  }
  // Until the analyser has a valid block, the previous readings and overload state stay.
  if (!fft_.BlockValid()) return;
  overload_ = fft_.OverloadState();
  ReadSpectrum(fft_.MeterSpectrum(), fft_.BinWidth(), fft_.Running().Window,
               settings.Channel == kMeterChB ? 1 : 0);
}

void MultiMeter::TickFrom(FftAnalyser& master) {
  if (!master.DataPresent() || master.MeterSpectrum().empty()) return;
  overload_ = master.OverloadState();
  const TFFTSettings& r = master.Running();
  // The FFT size is taken from the other analyser so that the settings match the spectrum being
  // read.
  settings.Size = r.Size;
  ReadSpectrum(master.MeterSpectrum(), master.BinWidth(), r.Window, r.Channel == kFftChB ? 1 : 0,
               &master);
}

void MultiMeter::ReadSpectrum(std::span<const float> p, double df, std::uint8_t window,
                              int mic_channel, FftAnalyser* master) {
  if (capture_ == MeterCapture::Sensitivity) {
    double w = 0.0;
    // Bin 0 is left out. The sensitivity is 1000 times the square root of the sum of bins 1
    // through half the spectrum length.
    for (std::size_t i = 1; i <= p.size() / 2 && i < p.size(); ++i) w += p[i];
    SetMicSensitivity(MicOf(mic_channel), static_cast<float>(1000.0 * std::sqrt(w)));
  } else if (capture_ == MeterCapture::Reference) {
    // The voltage reference is taken in dBV with a 0 dB reference. When following another
    // analyser, that analyser gets the same value.
    const auto r = static_cast<float>(VoltageReading(p, df, "dBV", 0.0));
    SetRelativeReferenceDb(r);
    if (master) master->SetRelativeReference(r);
  }
  // A capture is used once, and because it comes before the readings, this same spectrum is read
  // with the new value.
  capture_ = MeterCapture::None;
  auto& u = settings.Units;
  // The frequency shows one decimal only when the spectrum has more than 65535 points.
  u[kMeterFrequency].Decimals = p.size() > 65535 ? 1 : 0;
  const float sens = MicSensitivity(MicOf(mic_channel));
  // All five readings are computed on every pass, whichever parameter is shown.
  Readings[kMeterPressure] =
      static_cast<float>(PressureReading(p, df, u[kMeterPressure].Unit, sens));
  Readings[kMeterVoltage] =
      static_cast<float>(VoltageReading(p, df, u[kMeterVoltage].Unit, RelativeReferenceDb()));
  Readings[kMeterFrequency] = static_cast<float>(FrequencyReading(p, df, window));
  Readings[kMeterThd] = static_cast<float>(ThdReading(p, u[kMeterThd].Unit));
  Readings[kMeterImd] = static_cast<float>(ImdReading(p, u[kMeterImd].Unit));
  has_reading_ = true;
  AfterReadings();
}

void MultiMeter::FollowAnalyserUnit(std::uint8_t fft_unit) {
  int p = -1;
  std::string unit;
  switch (fft_unit) {
    case kFftDbv:
      p = kMeterVoltage, unit = "dBV";
      break;
    case kFftDbu:
      p = kMeterVoltage, unit = "dBu";
      break;
    case kFftDbspl:
      p = kMeterPressure, unit = "dBSPL";
      break;
    default:
      // Other analyser units leave the meter as it is.
      return;
  }
  // Returning early when the meter already matches keeps the user's bar, which SetParameter would
  // reset.
  if (settings.Parameter == p && Unit() == unit) return;
  SetParameter(p);
  SetUnit(unit);
}

void MultiMeter::AfterReadings() {
  // While unit_list_open is set, no unit is switched.
  if (!unit_list_open) SwitchUnits();
  if (auto_scale) {
    const int p = settings.Parameter;
    // Auto-scaling affects only the shown parameter's bar.
    SetBar(AutoScaleBar(CurrentBar(), Unit(), Readings[p]));
  }
}

void MultiMeter::SwitchUnits() {
  // Only the readings this tick made: the voltage from a spectrum, or the LCR parameter.
  const int p = LcrMode() ? settings.Parameter : int{kMeterVoltage};
  {
    TMeterUnit& u = settings.Units[p];
    // For example, a reading of 0.25 Vrms becomes 250 mVrms, and the record's bar becomes 50 to 0.
    if (!SwitchUnit(u.Unit, Readings[p])) return;
    const BarLimits l = UnitBarLimits(u.Unit);
    u.BarTop = l.top;
    u.BarBottom = l.bottom;
    // The bar in force changes only when the switched parameter is the one shown.
    if (p == settings.Parameter) {
      settings.BarTop = l.top;
      settings.BarBottom = l.bottom;
    }
  }
}

// ---- Display --------------------------------------------------------------------------------

std::string MultiMeter::ReadingTextOf(int parameter) const {
  // The separator and invalid codes give an empty text.
  if (!IsMeterParameter(parameter)) return "";
  return ReadingText(Readings[parameter], settings.Units[parameter].Decimals);
}

void MultiMeter::TakeStoredReadings(const std::array<float, kMeterParameters>& readings) {
  Readings = readings;
  // Stored readings count as a reading, so RANGE checks apply to them, and overload is cleared.
  has_reading_ = true;
  overload_ = false;
}

std::string MultiMeter::DisplayText() const {
  const int p = settings.Parameter;
  // Overload outranks everything outside LCR mode. RANGE is shown only once a reading exists.
  if (overload_ && !LcrMode()) return "OVL";
  if (LcrMode() && has_reading_ && LcrOutOfRange(p, Unit(), Readings[p])) return "RANGE";
  return ReadingTextOf(p);
}

}  // namespace vorn
