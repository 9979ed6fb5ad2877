/*
 * Runs MLS measurement passes: prepares the excitation and capture buffers, plays the sequence or
 * an impulse, captures the response, autoranges, decimates, and deconvolves it into a scaled
 * impulse. MlsAveraging repeats passes and commits the mean into the engine's arrays, and
 * ComputeSpectrum then applies any calibration file. RunMlsCalibration measures each listed rate
 * and size in loopback and stores each spectrum as a calibration file, putting the board and
 * engine settings back afterwards. Callbacks carry timer, range, pass, progress and level notices
 * to the caller.
 */
#include "mls/mls_engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/fft.h"
#include "core/mls_sequence.h"
#include "core/sample_rates.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/microphone.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_deconvolve.h"
#include "mls/mls_excitation.h"
#include "mls/mls_spectrum.h"

namespace vorn {
namespace {

// A capture peak above this count marks the pass as overloaded.
constexpr int kOverload = 32700;
constexpr int kMaxRangeSteps = 9;  // -4 .. +4: autoranging cannot need more

void Notify(const std::function<void(int)>& f, int v) {
  if (f) f(v);
}

// The N - 1 chips each held for HoldFactor(Rate) samples; e.g. N 4096 with a factor of 2 gives
// 8190 samples.
std::size_t SequenceSamples(const TMlsSettings& s) {
  return static_cast<std::size_t>(s.Size - 1) * static_cast<std::size_t>(HoldFactor(s.Rate));
}

}  // namespace

// Unlike MeasurePass, this also sizes the result arrays; MeasurePass writes only into the vector
// it is given.
void TMlsEngine::Prepare(const TMlsSettings& s) {
  PrepareBuffers(s);
  arrays.Resize(s.Size);
}

void TMlsEngine::PrepareBuffers(const TMlsSettings& s) {
  if (!IsMlsSize(s.Size)) throw std::invalid_argument("MLS size must be 4096 ... 131072");
  if (!IsSampleRate(s.Rate))
    throw std::invalid_argument("MLS rate must be 48000, 24000, 12000 or 8000");
  if (s.Channel > 2) throw std::invalid_argument("MLS input channel must be A, B or BAL");
  const std::size_t n = SequenceSamples(s);
  excitation.assign(n, 0);
  capture.assign(2 * n, 0);  // room for the stereo frames of one period
  (void)TwiddlesFor(s.Size);
}

void TMlsEngine::MeasureOnce(const TMlsSettings& s) {
  Prepare(s);
  MeasurePass(s, arrays.impulse_re);
  std::fill(arrays.impulse_im.begin(), arrays.impulse_im.end(), 0.0f);
  arrays.RecomputePeak();
  data_present = true;
}

void TMlsEngine::MeasurePass(const TMlsSettings& s, std::vector<float>& h) {
  PrepareBuffers(s);
  h.resize(static_cast<std::size_t>(s.Size));
  Notify(callbacks.timer_enable, 0);
  // The box watch restarts however the pass ends (a device that stops delivering throws).
  struct Resume {
    const std::function<void(int)>& f;
    ~Resume() { Notify(f, 1); }
  } resume{callbacks.timer_enable};
  const int b = HoldFactor(s.Rate);
  const std::size_t n = SequenceSamples(s);

  // Both devices are reopened at 48000 on every pass whatever s.Rate is; lower rates come from the
  // hold factor and the later decimation.
  CloseOutput();
  CloseInput();
  OpenOutput(48000);
  OpenInputStereo(48000);

  if (s.Stimulus == 1) {
    ImpulseStimulus(excitation);
  } else {
    GenerateSequence(s.Size, excitation, b);
    ConditionExcitation(excitation, b, Board().SignalScale);
  }

  int delay = 0;
  const bool box = BoxPresent();
  int peak = PlayAndCapture(n, 2, s.Channel, excitation.data(), capture.data(), delay);
  if (autorange) {
    // The capture is repeated while AutoRange reports a change, at most kMaxRangeSteps more times.
    for (int i = 0; i < kMaxRangeSteps && AutoRange(peak, 0.0f); ++i)
      peak = PlayAndCapture(n, 2, s.Channel, excitation.data(), capture.data(), delay);
    Notify(callbacks.input_range_shown, Board().InputRange);
  }
  // A range the box did not switch would scale the whole result wrongly.
  RequireBoxAnswering(box);
  // Only the final capture, after autoranging, decides the overload flag.
  overload = peak > kOverload;
  if (b != 1) DecimateCapture(s.Size, capture, b);

  if (s.Stimulus == 1) {
    // For the impulse stimulus, the first N - 1 decimated samples are rescaled from
    // kImpulseStimulus to kUnitPulse and laid out as the deconvolved result would be.
    const float k = kUnitPulse / kImpulseStimulus;
    std::vector<float> period(static_cast<std::size_t>(s.Size - 1));
    for (std::size_t i = 0; i < period.size(); ++i) period[i] = static_cast<float>(capture[i]) * k;
    PlacePeriod(period, kMlsLeadRoom, h);
  } else {
    DeconvolveMls(s.Size, capture, kMlsReferenceChip, h);
  }

  // For dB SPL units the volts are further scaled by 1000 over the sensitivity of the channel's
  // microphone input.
  const float gf = static_cast<float>(CaptureVoltsPerCount(s.Unit, s.Channel));
  for (float& v : h) v *= gf;
}

double CaptureVoltsPerCount(std::uint8_t unit, std::uint8_t channel) {
  // A sample s is s * sqrt(2) / (32767 * RangeGain) volts.
  double g = std::sqrt(2.0);
  if (unit == kMlsDbspl) g *= 1000.0 / MicSensitivity(MicInputOfChannel(channel));
  // The range is clamped to -4..4 and shifted by 4 to index the nine RangeGain entries.
  const int range = std::clamp(Board().InputRange, -4, 4);
  return g / 32767.0 / Board().RangeGain[range + 4];
}

void TMlsEngine::MeasureAveraged(const TMlsSettings& s) {
  MlsAveraging run(*this, s);
  while (!run.Step()) {
  }
}

MlsAveraging::MlsAveraging(TMlsEngine& engine, const TMlsSettings& s)
    : engine_(engine), s_(s), passes_(std::max(1, s.Averages)) {
  engine_.PrepareBuffers(s_);
}

bool MlsAveraging::Step() {
  if (Done()) return true;
  engine_.MeasurePass(s_, pass_);
  ++done_;
  // A clipped pass spoils the average however clean the others were.
  any_overload_ = any_overload_ || engine_.overload;
  engine_.overload = any_overload_;
  // A single pass is committed directly, without the double accumulator.
  if (passes_ == 1) {
    Commit(pass_);
    return true;
  }
  if (acc_.empty()) acc_.assign(pass_.size(), 0.0);
  for (std::size_t k = 0; k < acc_.size(); ++k) acc_[k] += pass_[k];
  // Each pass but the last returns false after pass_done(done_), so the caller keeps calling Step.
  if (done_ < passes_) {
    Notify(engine_.callbacks.pass_done, done_);
    return false;
  }
  // e.g. with four passes each sample becomes acc_ / 4, written back into pass_ before the commit.
  for (std::size_t k = 0; k < acc_.size(); ++k) pass_[k] = static_cast<float>(acc_[k] / passes_);
  Commit(pass_);
  return true;
}

void MlsAveraging::Commit(const std::vector<float>& mean) {
  TMlsArrays& a = engine_.arrays;
  a.Resize(s_.Size);
  std::copy(mean.begin(), mean.end(), a.impulse_re.begin());
  std::fill(a.impulse_im.begin(), a.impulse_im.end(), 0.0f);
  a.RecomputePeak();
  engine_.data_present = true;
}

void TMlsEngine::ComputeSpectrum(const TMlsSettings& s) {
  vorn::ComputeSpectrum(arrays, s, ReadMlsCalibration(s.Rate, MlsOrder(s.Size)),
                        CurrentImpedanceBoard());
  // Flags ohm readings whose spectrum had no calibration file applied.
  uncalibrated_impedance = s.Unit == kMlsOhm && !arrays.calibrated;
}

void TMlsEngine::Measure(const TMlsSettings& s) {
  MeasureAveraged(s);
  ComputeSpectrum(s);
}

std::string CalibrationStepText(int n_size, std::uint16_t fs) {
  // About 2 N / fs seconds; e.g. 16384 at 48000 gives 0.68, shown as 1.
  const long secs = std::lround(std::nearbyint(2.0 * n_size / fs));
  return "Proceeding with MLS Calibration .....\n\rThis Step will take about " +
         std::to_string(secs) + " sec.";
}

std::vector<std::string> RunMlsCalibration(TMlsEngine& engine) {
  // What is put back afterwards.
  const bool autorange = engine.autorange;
  const bool data_present = engine.data_present;
  const int range = Board().InputRange;
  const float level = Board().OutputLevel;
  const int rate = CurrentRate();
  const bool loop_a = Box().loop_a, loop_b = Box().loop_b;
  auto progress = [&](int pct, const std::string& text) {
    if (engine.callbacks.progress) engine.callbacks.progress(pct, text);
  };

  std::vector<std::string> written;
  // Loops both channels, zeroes the range and level and turns autoranging off, then waits a second
  // before measuring.
  SetLoops(true, true);
  Board().InputRange = 0;
  SetInputRange(0);
  Board().OutputLevel = 0.0f;
  SetOutputLevel(0.0f);
  engine.autorange = false;
  if (engine.callbacks.levels_changed) engine.callbacks.levels_changed();
  HardwareSleepMs(1000);

  // Runs on success and on exception, restoring codec rate, loops, range, level, autorange and
  // data_present, so the calibration passes leave no data flagged.
  auto restore = [&] {
    engine.autorange = autorange;
    engine.data_present = data_present;
    SetCodecRate(rate);
    SetLoops(loop_a, loop_b);
    Board().InputRange = range;
    SetInputRange(range);
    Board().OutputLevel = level;
    SetOutputLevel(level);
    if (engine.callbacks.levels_changed) engine.callbacks.levels_changed();
  };
  try {
    int pct = 2;
    for (std::uint16_t fs : kSampleRates) {
      for (int n : {4096, 8192, 16384, 32768, 65536}) {
        progress(pct, CalibrationStepText(n, fs));
        pct += 5;
        TMlsSettings s = DefaultMlsSettings();
        s.Rate = fs;
        s.Size = n;
        s.StartFreq = LogSpanStart(fs);
        s.StopFreq = LogSpanStop(fs);
        // The window spans the whole impulse, samples 0 to N - 1.
        s.WindowStop = n - 1;
        engine.MeasureOnce(s);
        TMlsArrays& a = engine.arrays;
        // The measured impulse times kMlsCalibrationScale becomes the real input of
        // ForwardSpectrum, whose result is stored as the calibration for this rate and order.
        for (int k = 0; k < n; ++k) {
          a.spectrum_re[k] = kMlsCalibrationScale * a.impulse_re[k];
          a.spectrum_im[k] = 0.0f;
        }
        ForwardSpectrum(a);
        const int order = MlsOrder(n);
        WriteMlsCalibration(fs, order, a.spectrum_re, a.spectrum_im);
        written.push_back(MlsCalibrationPath(fs, order).string());
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  progress(100, "Proceeding with MLS Calibration .....");
  return written;
}

}  // namespace vorn
