#pragma once
// The live two-channel spectrum analyser. It takes one block of N stereo frames per pass
// (free-running ring, single block, or a block synchronised to the generator's loop),
// checks the input (auto-range, overload), combines the channels, windows and transforms
// each block, averages the power spectra (Lin, Exp, Continue), applies the hold and maps
// the result onto the 2048-point display curves. The window that shows it only forwards
// its controls and draws the curves; it calls ProcessPass() from a zero timer or the idle
// loop. A pass never blocks waiting for data: it returns at once when nothing new was
// recorded and drops what it could not keep up with.

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fft/capture_ring.h"
#include "fft/fft_settings.h"
#include "fft/spectrum_display.h"
#include "graph/model/curve_record.h"
#include "hardware/generator_state.h"

namespace vorn {

// The window's colour while the input is overloaded: red, as the colour value 255
// (0x00BBGGRR).
inline constexpr std::uint32_t kFftOverloadColour = 255;

// What the analyser tells its window and the main window. Every hook is optional.
struct FftAnalyserHooks {
  std::function<void(bool running)> measurement_state;    // Go/Stop, box-watch timer
  std::function<void()> levels_changed;                   // the input range was changed
  std::function<void(bool overloaded)> overload_changed;  // alarm colour on/off
  std::function<void()> info_changed;                     // the information text changed
  std::function<void(bool busy)> busy_changed;            // busy cursor
  std::function<void()> slave_start;                      // start/stop a slave multi-meter
  std::function<void()> slave_stop;
};

class FftAnalyser {
 public:
  FftAnalyser();

  // ---- Settings ---------------------------------------------------------------------
  static const TFFTSettings& Defaults();
  TFFTSettings& Edited() { return edited_; }
  const TFFTSettings& Edited() const { return edited_; }
  const TFFTSettings& Running() const { return running_; }
  // Replaces the running settings (file load, setup file); arrays follow at the next
  // Start or Adopt().
  void SetRunning(const TFFTSettings& s) { running_ = s; }

  bool hold_max = true;      // the hold kind chosen in the settings dialog
  bool continue_on = false;  // the "Continue" item of the Go menu
  bool auto_range = false;   // the application's automatic input ranging
  bool auto_scale = false;   // the application's auto-scale switch
  FftAnalyserHooks hooks;
  std::string file_name;  // name of the file last saved or opened ("" after Start)

  // ---- Measurement ------------------------------------------------------------------
  void Start();
  void Stop();
  // One pass: acquire one block and, when it is valid, update spectra and curves. True
  // when the pass took a block (analysed, or discarded by the input checks); false when it
  // found none: not running, no new frames, frames dropped because the passes fell
  // behind, a synchronised capture whose trigger offset was out of range, or a free-running
  // block that would begin before the playing generator's signal has reached the input.
  bool ProcessPass();
  bool IsRunning() const { return running_flag_; }
  // Why the last measurement ended by itself (the device's message shown to the user), ""
  // while it runs or when it was stopped.
  const std::string& Failure() const { return failure_; }
  // Rebuilds both display curves from the stored spectra (after zoom, unit or hold
  // changes while stopped, and after loading a file).
  void RebuildDisplays();
  // The spectrum curves alone (not the time view).
  void RebuildSpectrumCurves();

  // ---- Commands of the window ---------------------------------------------------------
  void SetWindow(std::uint8_t window);
  void SetChannel(std::uint8_t channel);
  void SetUnit(std::uint8_t unit);
  // The averages box text: false (after the warning box) when it is not a number.
  bool SetTargetAveragesText(const std::string& text);
  void SetHold(bool on);
  void SetTimeData(bool on);
  void SetInternalTrigger(bool on);
  // The user zoomed or moved a graph's horizontal range (graph 1 or 2); while stopped the
  // curves are rebuilt from the stored spectra.
  void HorizontalRangeChanged(int graph, float x1, float x2);
  // The user changed a graph's vertical range.
  void VerticalRangeChanged(int graph, float top, float bottom);
  // From the multi-meter: a new voltage reference (dBV) becomes the dBRel reference.
  void SetRelativeReference(float dbv);

  // ---- Results ----------------------------------------------------------------------
  const TCurveRecord& Curve(int graph) const { return graph == 2 ? curve2_ : curve1_; }
  // Largest value of each curve after the last mapping (for auto-scaling).
  float CurveMax(int graph) const { return graph == 2 ? max2_ : max1_; }
  int ShownAverages() const;
  bool OverloadState() const { return overload_state_; }
  bool BlockValid() const { return block_valid_; }
  bool DataPresent() const { return data_present_; }
  bool Busy() const { return busy_; }
  std::string InfoText() const { return FftInfoText(running_); }
  // Graph 2 is shown in mode A & B and while time data is on.
  bool SecondGraphShown() const;
  // Frames recorded between the last two free-running passes (0 otherwise).
  std::uint32_t NewFramesPerPass() const { return ring_.LastCount(); }
  // Free-running passes since Start that skipped frames: they found more than a block of
  // new frames because the analysis fell behind, or a block around an overrun (samples
  // lost) that would join two pieces of signal. Frames that were never analysed.
  std::uint64_t DroppedBlocks() const { return dropped_blocks_; }
  // The generator as it was at the last Stop while it played (stored in .fft files).
  const GeneratorState& GeneratorAtStop() const { return generator_at_stop_; }
  void SetGeneratorAtStop(const GeneratorState& g) { generator_at_stop_ = g; }

  // Spectra and time blocks of the current size (N values each).
  std::span<const float> Shown(int channel) const;  // 0 = A, 1 = B
  std::span<const float> Averaged(int channel) const;
  std::span<const float> TimeBlock(int channel) const;  // last analysed block, sample units
  // The windowed complex spectrum of the last block (real, imaginary).
  std::span<const float> SpectrumRe(int channel) const;
  std::span<const float> SpectrumIm(int channel) const;
  // The displayed spectrum of the meter channel (B when the channel is B, else A) and the
  // bin width, for the multi-meter's readings.
  std::span<const float> MeterSpectrum() const;
  double BinWidth() const { return static_cast<double>(running_.Rate) / running_.Size; }
  // The voltage scale of sample values on the current input range: volts per count of a
  // sine's peak (sqrt 2 / (32767 G)).
  static double SampleVolts();

  // ---- File support -------------------------------------------------------------------
  // Reallocates arrays and window table for the running settings' N (contents cleared).
  void Adopt();
  std::span<float> MutableShown(int channel);
  std::span<float> MutableTimeBlock(int channel);
  TCurveRecord& MutableCurve(int graph) { return graph == 2 ? curve2_ : curve1_; }
  // After a load: saved blocks to time arrays, the complex spectrum recomputed, averaged
  // spectra set to the displayed ones, data marked present.
  void FinishLoad();
  // While a curve drawn from an old band file is shown, octave curves are not rebuilt.
  void SetFrozenOctaveCurve(bool on) { frozen_octave_ = on; }

 private:
  bool Acquire(int& peak);
  bool AcquireFreeRunning(int& peak);
  bool AcquireBlock(int& peak);
  // False when the free-running block that begins at continuous position `block_start`
  // would still hold the silence before the generator's signal reached the input (the
  // output's latency after the generator started): a linear average would keep it for good.
  bool SignalArrived(std::int64_t block_start) const;
  // Before a block capture: waits until the playing generator's signal has reached the
  // converter far enough that the block, which begins `pre` frames into the capture, holds
  // none of the silence before it.
  void WaitForGeneratorSignal(std::uint32_t pre);
  void AcquireSimulated(int& peak);
  void CopyFrames(const std::int16_t* frames, std::uint32_t ring_frames, std::uint32_t start,
                  int& peak);
  bool InputChecks(int peak);
  void Analyse();
  void Transform(int channel);
  void MapCurves(bool hold);
  void MapSpectrum(int channel, TCurveRecord& curve, float& max, bool hold);
  void MapTime();
  void AutoScale();
  void PrepareCapture();
  void WaitFirstBuffer();
  float Sensitivity(int channel) const;
  int MeterChannel() const { return running_.Channel == kFftChB ? 1 : 0; }
  void Notify(const std::function<void()>& f) {
    if (f) f();
  }
  void SetBusy(bool on);

  TFFTSettings edited_;
  TFFTSettings running_;
  TCurveRecord curve1_, curve2_;
  DisplayCurve work_{};
  float max1_ = -300.0f, max2_ = -300.0f;
  SpectrumMapper mapper_;
  CaptureRing ring_;
  std::string failure_;
  std::uint64_t dropped_blocks_ = 0;
  std::int64_t after_gap_ = 0;  // capture position after the last overrun seen
  int gaps_in_a_row_ = 0;       // overruns seen with no whole block between them
  bool box_at_start_ = false;   // the box answered when the measurement started
  std::vector<std::int16_t> block_buf_;
  std::vector<float> spline_x_, spline_y_, spline_t_;
  std::minstd_rand rng_{12345};
  std::size_t sim_index_ = 0;
  int trigger_offset_ = 250;
  float trigger_base_ = 0.0f;
  float sens_a_ = 0.0f, sens_b_ = 0.0f;  // microphone sensitivities taken at Start
  int allocated_n_ = 0;
  int table_window_ = -1;
  bool running_flag_ = false;
  bool block_valid_ = false;
  bool overload_state_ = false;
  bool reset_hold_ = false;
  bool stop_request_ = false;
  bool need_sync_ = false;
  bool busy_ = false;
  bool data_present_ = false;
  bool frozen_octave_ = false;
  bool capture_started_ = false;
  GeneratorState generator_at_stop_;
};

// The analyser of the program (one per process, like its window).
FftAnalyser& Analyser();

}  // namespace vorn
