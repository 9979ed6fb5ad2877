#pragma once
// The multi-meter: sound pressure, voltage, frequency, THD and IMD read from the
// analyser's power spectrum on every tick, and resistance, capacitance and inductance from
// the LCR meter. It captures a reference level or a microphone sensitivity from the live
// signal, switches units automatically and keeps the bar's limits. On its own it runs an
// analyser of its own (Hanning, 4096 points for "Fast", 16384 for "Slow", averaged over the
// tick); while the analyser window is open it reads that window's spectra instead. The
// window runs the analyser's passes when idle and calls Tick() from its timer. No Qt.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "fft/fft_analyser.h"
#include "hardware/generator_state.h"
#include "meters/lcr_meter.h"
#include "meters/meter_scale.h"
#include "meters/meter_settings.h"

namespace vorn {

// What a reference capture will set at the next tick.
enum class MeterCapture { None, Sensitivity, Reference };

class MultiMeter {
 public:
  MultiMeter();

  TMeterSettings settings;
  std::array<float, kMeterParameters> Readings{};
  GeneratorState generator;  // as it was at the last stop (saved in .met files)
  std::string file_name;     // of the file last saved or opened
  bool auto_scale = false;   // the main window's automatic scaling
  bool unit_list_open = false;

  // ---- Choices ------------------------------------------------------------------------
  // Chooses a parameter (the separator is refused: false, nothing changes). The bar takes
  // the limits of the parameter's unit.
  bool SetParameter(int parameter);
  int Parameter() const { return settings.Parameter; }
  bool LcrMode() const { return IsLcrParameter(settings.Parameter); }
  // Chooses a unit of the current parameter; the bar takes its limits.
  void SetUnit(const std::string& unit);
  const TMeterUnit& UnitOf(int parameter) const { return settings.Units[parameter]; }
  const std::string& Unit() const { return settings.Units[settings.Parameter].Unit; }
  // The channel and integration boxes (the caller restarts a running meter).
  void SetChannel(std::uint8_t channel);
  void SetIntegration(std::uint8_t integration);

  // ---- Bar ----------------------------------------------------------------------------
  Bar CurrentBar() const { return {settings.BarTop, settings.BarBottom}; }
  void SetBar(Bar b);
  void MoveBarUp();
  void MoveBarDown();
  void ExpandBar();
  void CompressBar();

  // ---- Reference ----------------------------------------------------------------------
  // After the user agreed: the next tick captures the microphone sensitivity (pressure)
  // or the reference level (voltage) from the signal. Other parameters: nothing.
  void RequestCapture();
  MeterCapture PendingCapture() const { return capture_; }
  // "&Reset": pressure sets the selected channel's sensitivity to 17 mV/Pa, the other
  // parameters the reference level to 0 dB.
  void ResetReference();
  // The information line of the capture menu.
  std::string ReferenceInfo() const;

  // ---- Measuring ----------------------------------------------------------------------
  // Starts the own analyser (or the LCR meter in LCR mode); false when it could not start.
  bool Start();
  void Stop();
  bool IsRunning() const { return running_; }
  // One pass of the own analyser (idle time); true when it took a block.
  bool ProcessPass();
  // The timer tick: the readings from the own analyser, or one LCR reading.
  void Tick();
  // A tick of the slave: the readings from the analyser window's engine.
  void TickFrom(FftAnalyser& master);
  // The five readings from a power spectrum (V^2 per bin, N values) with its bin width,
  // window code and microphone channel (0 A, 1 B).
  void ReadSpectrum(std::span<const float> p, double df, std::uint8_t window, int mic_channel,
                    FftAnalyser* master = nullptr);
  // In slave mode the parameter follows the analyser's unit (dBV, dBu: Voltage; dBSPL:
  // Pressure).
  void FollowAnalyserUnit(std::uint8_t fft_unit);

  // ---- Display ------------------------------------------------------------------------
  bool HasReading() const { return has_reading_; }
  // Readings kept in a file: shown as a measurement's (an impedance out of range reads
  // "RANGE"), never as an overload.
  void TakeStoredReadings(const std::array<float, kMeterParameters>& readings);
  bool Overloaded() const { return overload_; }
  // The main digits: the reading with its decimals, "OVL" or "RANGE".
  std::string DisplayText() const;
  // Any parameter's digits (for the all-parameters panel).
  std::string ReadingTextOf(int parameter) const;
  float BarPosition() const;

  FftAnalyser& Engine() { return fft_; }
  const FftAnalyser& Engine() const { return fft_; }
  LcrMeter& Lcr() { return lcr_; }
  // The averages the analyser runs for `k` new frames per block (0: none set yet).
  static int AveragesFor(std::uint8_t integration, std::uint32_t n, std::uint32_t k);

 private:
  void ResetBar();
  void AfterReadings();
  void SwitchUnits();

  FftAnalyser fft_;
  LcrMeter lcr_;
  MeterCapture capture_ = MeterCapture::None;
  bool running_ = false;
  bool has_reading_ = false;
  bool overload_ = false;
  int target_ = 0;  // averages set on the analyser
};

}  // namespace vorn
