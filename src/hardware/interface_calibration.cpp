/*
 * Calibrates the absolute levels of a generic audio interface with a loop cable and a voltmeter.
 * RunInterfaceLevelCalibration snapshots the previous tables, flag, latency and setup values, runs
 * Procedure, then writes the tables file and the setup in that order, putting the old file back
 * when the setup cannot be saved. Procedure opens both streams at 48000 Hz, checks the loop with
 * MeasureLoop, which cross-correlates played noise with its capture to find the delay the stream
 * positions miss, then plays a 1 kHz tone for the user's voltmeter reading and measures it back
 * with ToneAmplitude. Any failure or stop restores the previous state.
 */
#include "hardware/interface_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "core/fft.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generic_interface.h"

namespace vorn {

namespace {

// The loop's test noise: long enough for any converter latency short of a third of a
// second, loud enough to stand far above the noise of an interface at any gain.
constexpr int kLoopSamples = 16384;
constexpr int kNoisePeak = 12000;
// A loop is there when its gain is above -60 dB and its correlation peak stands clear.
constexpr double kLeastLoopGain = 1e-3;
// Clarity is the correlation peak over the largest correlation more than 3 lags away from it (see
// MeasureLoop).
constexpr double kLeastClarity = 8.0;
// The tone: 1 kHz at 48000 Hz, 100 whole periods, at half of full scale.
constexpr int kToneRate = 48000;
// 48 samples per period at 48000 Hz is 1000 Hz; 4800 samples hold exactly 100 periods, so the
// looped tone has no seam and each captured block holds whole periods.
constexpr int kTonePeriod = 48;
constexpr int kToneSamples = 4800;
constexpr double kTonePeak = 0.5;
// Voltmeter readings are accepted only from 1 mV to 100 V.
constexpr double kLeastVolts = 0.001, kMostVolts = 100.0;

// The members are filled where a Previous is declared, so declaring one before the procedure
// snapshots everything Restore puts back.
struct Previous {
  TLevelCalibration tables = LevelTablesOf(Board());
  bool calibrated = !LevelsUncalibrated();
  int converter = ConverterLatency();
  std::string device = Setup().General.CalibratedDevice;
  std::int32_t setup_latency = Setup().General.ConverterLatency;
};

void Restore(const Previous& p) {
  ApplyLevelTables(p.tables, Board());
  SetLevelsCalibrated(p.calibrated);
  SetConverterLatency(p.converter);
  Setup().General.CalibratedDevice = p.device;
  Setup().General.ConverterLatency = p.setup_latency;
  // Range and level are set again from the board so that they are applied with the restored
  // tables.
  SetInputRange(Board().InputRange);
  SetOutputLevel(Board().OutputLevel);
}

// The reading as volts, or nothing when it is not a plausible one.
std::optional<double> ParseVolts(std::string text) {
  // A comma is read as the decimal point: "1,23 V" becomes 1.23.
  std::replace(text.begin(), text.end(), ',', '.');
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == 'V' || *end == 'v')) ++end;
  // After trailing spaces and V are skipped, anything left rejects the reading ("1.5 mV" stops at
  // 'm'); text with no number yields 0, which is below the least value and also fails.
  if (!end || *end != '\0' || !(v >= kLeastVolts && v <= kMostVolts)) return std::nullopt;
  return v;
}

class Procedure {
 public:
  // The callbacks are held by reference and must outlive the Procedure.
  explicit Procedure(const LevelCalibrationCallbacks& cb) : cb_(cb) {}

  TLevelCalibration Run(int& converter);

 private:
  void Progress(int pct, const char* text) {
    if (cb_.progress) cb_.progress(pct, text);
  }
  void CheckStop() {
    if (cb_.stop && cb_.stop()) throw LevelCalibrationError(kLevelStoppedText);
  }
  // Without a callback the question goes to a message box.
  bool Confirm(const std::string& text) {
    if (cb_.confirm) return cb_.confirm(text);
    return ShowMessage(text, "CALIBRATION", MsgButtons::OkCancel) == MsgAnswer::Ok;
  }
  std::optional<std::string> Ask(const std::string& text) {
    if (cb_.ask) return cb_.ask(text);
    return AskText(text, "CALIBRATION");
  }
  double ReadVoltmeter();

  const LevelCalibrationCallbacks& cb_;
};

// Asks until a reading parses: cancelling stops the calibration, while a bad reading repeats the
// prompt with kBadReadingText in front of it.
double Procedure::ReadVoltmeter() {
  std::string prompt = kVoltmeterPromptText;
  for (;;) {
    const std::optional<std::string> typed = Ask(prompt);
    if (!typed) throw LevelCalibrationError(kLevelStoppedText);
    if (const std::optional<double> v = ParseVolts(*typed)) return *v;
    prompt = std::string(kBadReadingText) + "\n\n" + kVoltmeterPromptText;
  }
}

// Returns the new tables and sets `converter` to the measured hidden latency; it changes the
// board's tables and the running streams, which the caller undoes when anything here throws.
TLevelCalibration Procedure::Run(int& converter) {
  Progress(0, kLevelCalibrationText);
  if (!Confirm(kCablePromptText)) throw LevelCalibrationError(kLevelStoppedText);
  StopPlay();
  CloseInput();
  CloseOutput();
  OpenOutput(kToneRate);
  OpenInputStereo(kToneRate);
  SetPlaybackLine(65535);
  SetPlaybackAttenuation(0);
  // The latency is zeroed so that the loop measurement is not offset by an earlier calibration.
  SetConverterLatency(0);

  // The loop: the noise comes back on A and on B, with the same delay twice on A.
  Progress(5, kLoopCheckText);
  const LoopCheck first = MeasureLoop(0);
  auto present = [](const LoopCheck& c) {
    return c.gain > kLeastLoopGain && c.clarity > kLeastClarity;
  };
  if (!present(first)) throw LevelCalibrationError(NoLoopText('A'));
  CheckStop();
  Progress(15, kLoopCheckText);
  const LoopCheck second = MeasureLoop(0);
  if (!present(second)) throw LevelCalibrationError(NoLoopText('A'));
  // The two runs on A must agree within one frame and the lag must not exceed half the loop, 8192
  // frames; otherwise the loop counts as unsteady.
  if (std::abs(second.converter - first.converter) > 1 || second.converter > kLoopSamples / 2)
    throw LevelCalibrationError(kLoopUnsteadyText);
  CheckStop();
  Progress(25, kLoopCheckText);
  if (!present(MeasureLoop(1))) throw LevelCalibrationError(NoLoopText('B'));
  // The second A run's lag is kept; B is only checked for presence.
  converter = second.converter;

  // The output: the user reads the tone's voltage.
  Progress(35, kOutputToneText);
  // The tone's samples are peak 0.5 of full scale, about 16384 counts.
  std::vector<std::int16_t> tone(kToneSamples);
  for (int i = 0; i < kToneSamples; ++i)
    tone[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::nearbyint(kTonePeak * 32767.0 * std::sin(2.0 * std::numbers::pi * i / kTonePeriod)));
  PlayLoop(tone.size(), tone.data());
  // The tone plays for 300 ms before the voltmeter question.
  HardwareSleepMs(300);
  const double volts = ReadVoltmeter();
  CheckStop();

  // The input: the same tone through the cable.
  Progress(70, kLevelInputText);
  HardwareSleepMs(200);
  // Room for two interleaved channels; stride 2 reads every other sample, starting with the first.
  std::vector<std::int16_t> capture(2 * kToneSamples);
  double peak = 0;
  for (int rep = 0; rep < 4; ++rep) {
    CaptureBlock(kToneSamples, true, capture.data());
    // Four 4800-sample blocks are averaged, each an estimate of the returned tone's peak.
    peak += ToneAmplitude(capture.data(), kToneSamples, 2) / 4.0;
  }
  StopPlay();
  // A zero or NaN peak means nothing came back on A.
  if (!(peak > 0)) throw LevelCalibrationError(NoLoopText('A'));

  BoardState& b = Board();
  GenericDefaultTables(b);
  // The reading is for a half-scale tone, so full scale is twice it: 0.35 V gives MaxOut 0.7.
  b.MaxOut = static_cast<float>(volts / kTonePeak);
  // Captured peak as a fraction of full scale per volt played: a peak of 8000 counts at 0.35 V
  // gives 8000/(32767*0.35), about 0.698, so LevelScale becomes about 0.987.
  const float range = static_cast<float>(peak / (32767.0 * volts));
  std::fill(std::begin(b.RangeGain), std::end(b.RangeGain), range);
  b.LevelScale = static_cast<float>(range * std::numbers::sqrt2);
  return LevelTablesOf(b);
}

}  // namespace

std::string NoLoopText(char channel) {
  return std::string("No test signal came back on input ") + channel +
         ". Check that a cable connects the output to input " + channel +
         " and that the interface's output and input gains are turned up, then calibrate "
         "again; the previous calibration stays in force.";
}

// Projects the samples onto the cosine and sine of the 48-sample period, with the phase taken from
// the sample count i and not from the stride. Over whole periods 2*hypot(c,s)/n is the tone's
// peak: a sine of peak A gives c² + s² = (A n/2)², so the result is A.
double ToneAmplitude(const std::int16_t* samples, std::size_t n, int stride) {
  double c = 0, s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double phase =
        2.0 * std::numbers::pi * static_cast<double>(i % kTonePeriod) / kTonePeriod;
    const double x = samples[i * static_cast<std::size_t>(stride)];
    c += x * std::cos(phase);
    s += x * std::sin(phase);
  }
  return 2.0 * std::hypot(c, s) / static_cast<double>(n);
}

// Plays the same fixed-seed noise on every call and cross-correlates its capture with it. The
// converter latency is held at 0 for the capture and put back afterwards, also when PlayAndCapture
// throws, so the lag found is the whole delay beyond the stream positions.
LoopCheck MeasureLoop(int channel_mode) {
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> noise(-kNoisePeak, kNoisePeak);
  std::vector<std::int16_t> play(kLoopSamples), capture(2 * kLoopSamples);
  for (std::int16_t& s : play) s = static_cast<std::int16_t>(noise(rng));
  const int converter = ConverterLatency();
  SetConverterLatency(0);
  LoopCheck out;
  try {
    PlayAndCapture(kLoopSamples, 3, channel_mode, play.data(), capture.data(), out.stream_lag);
  } catch (...) {
    SetConverterLatency(converter);
    throw;
  }
  SetConverterLatency(converter);

  // Circular cross-correlation of what came back with what was played.
  const Twiddles& tw = TwiddlesFor(kLoopSamples);
  std::vector<float> xr(kLoopSamples), xi(kLoopSamples, 0.0f), yr(kLoopSamples),
      yi(kLoopSamples, 0.0f);
  double energy = 0;
  // The energy is the sum of the squared noise samples.
  for (int i = 0; i < kLoopSamples; ++i) {
    xr[static_cast<std::size_t>(i)] = play[static_cast<std::size_t>(i)];
    yr[static_cast<std::size_t>(i)] = capture[static_cast<std::size_t>(i)];
    energy +=
        static_cast<double>(play[static_cast<std::size_t>(i)]) * play[static_cast<std::size_t>(i)];
  }
  FFT(kLoopSamples, xr.data(), xi.data(), tw.Sin.data(), tw.Cos.data());
  FFT(kLoopSamples, yr.data(), yi.data(), tw.Sin.data(), tw.Cos.data());
  // Forms conj(X)·Y, whose inverse transform is the circular correlation of the capture with the
  // played noise.
  for (std::size_t k = 0; k < xr.size(); ++k) {
    const float re = xr[k] * yr[k] + xi[k] * yi[k];
    const float im = xr[k] * yi[k] - xi[k] * yr[k];
    yr[k] = re;
    yi[k] = im;
  }
  InverseFFT(kLoopSamples, yr.data(), yi.data(), tw.Sin.data(), tw.Cos.data());
  std::size_t best = 0;
  for (std::size_t k = 1; k < yr.size(); ++k)
    if (std::abs(yr[k]) > std::abs(yr[best])) best = k;
  double other = 0;
  for (std::size_t k = 0; k < yr.size(); ++k) {
    // The distance to the peak is taken around the circle, so lags near both ends count as close.
    const std::size_t d = k > best ? k - best : best - k;
    if (std::min(d, yr.size() - d) > 3)
      other = std::max(other, static_cast<double>(std::abs(yr[k])));
  }
  const double peak = std::abs(yr[best]) / kLoopSamples;
  out.gain = energy > 0 ? peak / energy : 0;
  // Multiplying by the length undoes the division above, so clarity is the peak over the largest
  // correlation more than 3 lags away; with nothing there it is 1e9 for a peak and 0 for silence.
  out.clarity = other > 0 ? peak * kLoopSamples / other : (peak > 0 ? 1e9 : 0);
  out.converter = static_cast<int>(best);
  return out;
}

TLevelCalibration RunInterfaceLevelCalibration(const LevelCalibrationCallbacks& callbacks) {
  // Runs only while a generic interface with audio present is in force.
  if (!GenericInterfaceActive() || !AudioPresent()) throw LevelCalibrationError(kNoBoardText);
  const Previous previous;
  const std::filesystem::path file = LevelCalibrationPath();
  std::optional<std::vector<std::uint8_t>> old_file;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    try {
      // The old file's bytes, up to 1 MiB, are kept so that a failed setup save can put them back;
      // an unreadable file counts as none.
      old_file = ReadFileBytes(file, 1 << 20);
    } catch (const FileError&) {
      old_file.reset();
    }
  }
  TLevelCalibration tables;
  int converter = 0;
  try {
    Procedure p(callbacks);
    tables = p.Run(converter);
  } catch (...) {
    StopPlay();
    Restore(previous);
    throw;
  }
  // The tables, then the setup that says whose they are; when the second cannot be
  // written the first is put back, so the two never disagree.
  try {
    WriteLevelCalibration(tables);
  } catch (const FileError& e) {
    Restore(previous);
    throw LevelCalibrationError(std::string("The level calibration could not be written (") +
                                e.what() + "); the previous calibration stays in force.");
  }
  // The same 31-character prefix that LoadInterfaceCalibration compares against.
  Setup().General.CalibratedDevice = BoardDeviceName().substr(0, 31);
  Setup().General.ConverterLatency = converter;
  try {
    SaveSetup();
  } catch (const FileError& e) {
    try {
      if (old_file) {
        WriteFileAtomic(file, *old_file);
      } else {
        // With no earlier file the new one is removed.
        std::filesystem::remove(file, ec);
      }
    } catch (const FileError&) {
      // the setup still names the previous device, which ignores this file
    }
    Restore(previous);
    throw LevelCalibrationError(std::string("The level calibration could not be written (") +
                                e.what() + "); the previous calibration stays in force.");
  }
  // Only after both writes succeed is the interface marked calibrated with the new latency; range
  // and level are set again so that they are applied with the new tables.
  SetLevelsCalibrated(true);
  SetConverterLatency(converter);
  SetInputRange(Board().InputRange);
  SetOutputLevel(Board().OutputLevel);
  if (callbacks.progress) callbacks.progress(100, kLevelCalibrationText);
  return tables;
}

}  // namespace vorn
