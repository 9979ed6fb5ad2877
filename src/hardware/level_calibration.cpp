#include "hardware/level_calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/fft.h"
#include "files/record_io.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "hardware/generic_interface.h"
#include "hardware/interface_calibration.h"
#include "hardware/run_mode.h"

namespace vorn {

namespace {

constexpr int kToneSamples = 512;
constexpr int kToneBin = 11;
constexpr int kCaptureSamples = 532;
constexpr int kSkipSamples = 20;
// The reference search gives up beyond these: the output cannot go above full scale, a
// comparator still tripped at -60 dB is stuck, and the fine step never needs more than
// a few dozen steps after the 0.1 % step.
constexpr double kLowestAmplitude = 1e-3;
constexpr int kMaxFineSteps = 1000;
// The output sweep lowers the range when a reading falls under this.
constexpr double kLowReading = 4000.0;

std::int16_t ToSample(double v) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32767.0, 32767.0));
}

// The looping test tone. Its samples are rewritten in place while the loop plays; the
// stream's lock keeps the output from reading a half-written buffer.
class TestTone {
 public:
  void Start(double amplitude) {
    a_ = amplitude;
    BuildTestTone(a_, samples_.data());
    PlayLoop(samples_.size(), samples_.data());
  }
  // A = A * f, every sample scaled by f and rounded.
  void Scale(double f) {
    a_ *= f;
    Edit([&] {
      for (std::int16_t& s : samples_) s = ToSample(s * f);
    });
  }
  void Rebuild(double amplitude) {
    a_ = amplitude;
    Edit([&] { BuildTestTone(a_, samples_.data()); });
  }
  double Amplitude() const { return a_; }
  ~TestTone() { StopPlay(); }

 private:
  template <class F>
  void Edit(F f) {
    ActiveBackend().streams->EditPlayback(f);
  }
  std::array<std::int16_t, kToneSamples> samples_{};
  double a_ = 0;
};

// What the calibration changes and puts back when it fails.
struct Previous {
  TLevelCalibration tables = LevelTablesOf(Board());
  int range = Board().InputRange;
  bool phantom = Box().phantom;
  bool loop_a = Box().loop_a, loop_b = Box().loop_b;
};

void ReopenStereo() {
  StopPlay();
  CloseInput();
  CloseOutput();
  OpenOutput(48000);
  OpenInputStereo(48000);
}

void RestoreSwitches(const Previous& p, int range) {
  SetPhantom(p.phantom);
  SetLoops(p.loop_a, p.loop_b);
  Board().InputRange = range;
  SetInputRange(range);
  SetOutputLevel(Board().OutputLevel);
}

class Procedure {
 public:
  explicit Procedure(const LevelCalibrationCallbacks& cb) : cb_(cb) {}

  TLevelCalibration Run();

 private:
  void Progress(int pct, const char* text) {
    if (cb_.progress) cb_.progress(pct, text);
  }
  double Measure() {
    if (cb_.stop && cb_.stop()) throw LevelCalibrationError(kLevelStoppedText);
    // Every switch the steps set goes through the box: once it stopped answering, no
    // reading can be trusted.
    RequireBoxAnswering(box_);
    return MeasureLevel();
  }
  void Range(int r) {
    range_ = r;
    SetInputRange(r);
    RequireBoxAnswering(box_);
  }
  void SearchReference();

  const LevelCalibrationCallbacks& cb_;
  const bool box_ = BoxPresent();
  TestTone tone_;
  int range_ = 0;
};

void Procedure::SearchReference() {
  auto above = [] { return BoxStatus(); };
  auto stuck = [] { throw LevelCalibrationError(kComparatorStuckText); };
  Progress(2, kLevelReferenceText);
  while (above()) {
    if (tone_.Amplitude() * 0.95 < kLowestAmplitude) stuck();
    tone_.Scale(0.95);
    HardwareSleepMs(10);
  }
  Progress(4, kLevelReferenceText);
  while (!above()) {
    if (tone_.Amplitude() * 1.001 > 1.0) stuck();
    tone_.Scale(1.001);
    HardwareSleepMs(10);
  }
  Progress(6, kLevelReferenceText);
  for (int steps = 0; above(); ++steps) {
    if (steps >= kMaxFineSteps) stuck();
    tone_.Scale(0.9999);
    HardwareSleepMs(10);
  }
}

TLevelCalibration Procedure::Run() {
  BoardState& b = Board();
  // 1, 2: capture mono and playback at 48000, the loop through the box, no attenuation.
  StopPlay();
  CloseInput();
  CloseOutput();
  OpenInputMono(48000);
  OpenOutput(48000);
  Progress(0, kLevelCalibrationText);
  (void)TwiddlesFor(kToneSamples);
  SetPhantom(false);
  SetLoops(true, true);
  SetOutputPad(false);
  SetPlaybackAttenuation(0);
  SetPlaybackLine(65535);

  // 3 ... 5: the amplitude at which the output reaches the reference.
  Range(4);
  tone_.Start(1.0);
  SearchReference();
  b.MaxOut = static_cast<float>(Box().vref / tone_.Amplitude());
  Progress(8, kLevelReferenceText);

  // 6 ... 8: the recording gain steps, through the pad.
  Range(0);
  tone_.Rebuild(0.85 / b.MaxOut);
  Progress(10, kLevelInputText);
  SetOutputPad(true);
  HardwareSleepMs(200);
  double l0 = Measure();
  for (int i = 0; i < 16; ++i) {
    SetRecordGain(static_cast<std::uint16_t>(4096 * i));
    HardwareSleepMs(20);
    b.InGain[i] = static_cast<float>(Measure() / l0);
    Progress(10 + i, kLevelInputText);
  }
  int mid = 15;
  for (int i = 0; i < 16; ++i) {
    if (b.InGain[i] >= 3.16f) {
      mid = i;
      break;
    }
  }
  b.MixerMid = 4096 * mid;

  // 9: ranges 0 ... +4 against range 0.
  SetRecordGain(0);
  SetOutputPad(false);
  HardwareSleepMs(200);
  l0 = Measure();
  for (int j = 0; j <= 4; ++j) {
    Range(j);
    HardwareSleepMs(200);
    b.RangeGain[4 + j] = static_cast<float>(Measure() / l0);
    Progress(25 + j, kLevelInputText);
  }

  // 10: range -1, the +10 dB mixer stage.
  Range(0);
  tone_.Rebuild(0.2 / b.MaxOut);
  HardwareSleepMs(200);
  l0 = Measure();
  SetRecordGain(static_cast<std::uint16_t>(b.MixerMid));
  HardwareSleepMs(200);
  b.RangeGain[3] = static_cast<float>(Measure() / l0);
  Progress(30, kLevelInputText);

  // 11: range -2 through the pad; range -3 is -2 and -1 together.
  Range(0);
  SetOutputPad(true);
  tone_.Rebuild(1.0 / b.MaxOut);
  HardwareSleepMs(200);
  l0 = Measure();
  Range(-2);
  HardwareSleepMs(200);
  b.RangeGain[2] = static_cast<float>(Measure() / l0);
  b.RangeGain[1] = b.RangeGain[2] * b.RangeGain[3];
  Progress(35, kLevelInputText);

  // 12: range -4, the full recording gain on top of range -2.
  Range(0);
  HardwareSleepMs(200);
  l0 = Measure();
  SetRecordGain(65535);
  HardwareSleepMs(200);
  b.RangeGain[0] = static_cast<float>(Measure() / l0 * b.RangeGain[2]);

  // 13, 14: 0.775 V rms on range 0 puts the ranges into volts.
  Range(0);
  tone_.Rebuild(0.775 / b.MaxOut);
  SetOutputPad(false);
  HardwareSleepMs(200);
  const double k = Measure();
  b.LevelScale = static_cast<float>(k * 1.2903225806451612904 / 16384.0 * std::numbers::sqrt2);
  for (float& g : b.RangeGain) g = static_cast<float>(g * b.LevelScale / std::numbers::sqrt2);

  // 15: the output pad.
  Range(2);
  tone_.Rebuild(3.0 / b.MaxOut);
  HardwareSleepMs(100);
  l0 = Measure() / b.RangeGain[6];
  SetOutputPad(true);
  HardwareSleepMs(100);
  b.PadFactor = static_cast<float>(Measure() / b.RangeGain[6] / l0);

  // 16: the 64 attenuation steps, the range lowered as the output falls.
  SetOutputPad(false);
  Progress(37, kLevelOutputText);
  for (int j = 0; j < 64; ++j) {
    SetPlaybackAttenuation(j);
    HardwareSleepMs(20);
    const double s = Measure();
    b.OutAtten[j] = static_cast<float>(s / b.RangeGain[range_ + 4] / l0);
    Progress(37 + j, kLevelOutputText);
    if (s < kLowReading && range_ >= -3) Range(range_ - 1);
  }
  RequireBoxAnswering(box_);
  return LevelTablesOf(b);
}

}  // namespace

void BuildTestTone(double amplitude, std::int16_t* samples) {
  for (int i = 0; i < kToneSamples; ++i)
    samples[i] = ToSample(std::sin(2.0 * std::numbers::pi * kToneBin * i / kToneSamples) *
                          amplitude * 32767.0);
}

double MeasureLevel() {
  const Twiddles& tw = TwiddlesFor(kToneSamples);
  std::vector<std::int16_t> capture(kCaptureSamples);
  std::vector<float> re(kToneSamples), im(kToneSamples);
  double sum = 0;
  for (int rep = 0; rep < 4; ++rep) {
    CaptureBlock(capture.size(), false, capture.data());
    for (int i = 0; i < kToneSamples; ++i) re[i] = capture[kSkipSamples + i];
    std::fill(im.begin(), im.end(), 0.0f);
    FFT(kToneSamples, re.data(), im.data(), tw.Sin.data(), tw.Cos.data());
    sum += std::hypot(static_cast<double>(re[kToneBin]), static_cast<double>(im[kToneBin]));
    HardwareSleepMs(200);
  }
  return sum / kToneSamples / 4.0;
}

TLevelCalibration RunLevelCalibration(const LevelCalibrationCallbacks& callbacks) {
  if (GenericInterfaceActive()) return RunInterfaceLevelCalibration(callbacks);
  if (NoHardware() || !AudioPresent() || !BoxPresent()) throw LevelCalibrationError(kNoBoardText);
  const Previous previous;
  auto fail = [&] {
    ApplyLevelTables(previous.tables, Board());
    try {
      ReopenStereo();
    } catch (const AudioError&) {
      // the devices are reopened by the next measurement
    }
    RestoreSwitches(previous, previous.range);
  };
  TLevelCalibration tables;
  try {
    {
      Procedure p(callbacks);
      tables = p.Run();
    }  // 17: the tone stops
    ReopenStereo();
    Board().AppliedScale = 1.0f;
    WriteLevelCalibration(tables);
  } catch (const FileError& e) {
    fail();
    throw LevelCalibrationError(std::string("The level calibration could not be written (") +
                                e.what() + "); the previous calibration stays in force.");
  } catch (...) {
    fail();
    throw;
  }
  if (callbacks.progress) callbacks.progress(100, kLevelCalibrationText);
  RestoreSwitches(previous, 0);
  return tables;
}

}  // namespace vorn
