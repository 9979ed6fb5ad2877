/*
 * Runs the looping generator and keeps one process-wide settings block. Each Play function first
 * stores its kind and parameters in that block, builds samples at the clamped output scale, and
 * passes them to Load. Load stops playback, copies the samples into the shared play buffer, starts
 * the loop, and notifies the listener. RestartGenerator replays whatever the settings block holds,
 * and the form callback edits the same block.
 */
#include "hardware/generator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/mls_sequence.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/generator_signals.h"
#include "hardware/signal_file.h"

namespace vorn {

namespace {

GeneratorState g_settings;
std::function<void(bool)> g_listener;
std::function<bool(SignalKind, GeneratorState&)> g_form;

void Notify() {
  // The listener receives the loaded flag, so it sees false when the signal was empty.
  if (g_listener) g_listener(GeneratorPlaying());
}

// The scale a freshly built signal carries: SignalScale, never above 1.
float BuildScale() {
  // Example: a SignalScale of 1.3 builds at 1.0, while 0.5 builds at 0.5.
  return std::min(Board().SignalScale, 1.0f);
}

// Replaces whatever plays by `samples` and loops them. An empty signal leaves the
// generator stopped.
void Load(std::vector<std::int16_t> samples) {
  SignalBuffers& sb = Signals();
  // The output plays one loop at a time, and the buffer is about to change under it.
  StopPlay();
  // The flag and length are cleared before the empty check, so an empty signal leaves the
  // generator stopped and not looping stale data.
  sb.loaded = false;
  sb.play_length = 0;
  if (samples.empty()) {
    Notify();
    return;
  }
  // The playback reads the buffer while it plays; nothing plays now, so it may grow.
  if (sb.play.size() < samples.size()) sb.play.resize(samples.size());
  std::copy(samples.begin(), samples.end(), sb.play.begin());
  sb.play_length = samples.size();
  // Records the scale the buffer was built at.
  Board().AppliedScale = BuildScale();
  sb.loaded = true;
  PlayLoop(sb.play_length, sb.play.data());
  Notify();
}

}  // namespace

GeneratorState& GeneratorSettings() {
  return g_settings;
}

bool GeneratorPlaying() {
  return Signals().loaded;
}

void PlaySine(float frequency, float time_on_ms, float time_off_ms) {
  // The negated comparisons also catch NaN; any out-of-range burst becomes a continuous sine, and
  // that is the value stored.
  if (time_on_ms + time_off_ms > kMaxBurstMs || !(time_on_ms >= 0.0f) || !(time_off_ms >= 0.0f)) {
    time_on_ms = 0.0f;
    time_off_ms = 0.0f;
  }
  g_settings.Kind = SignalKind::Sine;
  g_settings.Frequency = frequency;
  g_settings.TimeOn = time_on_ms;
  g_settings.TimeOff = time_off_ms;
  const SinePlan plan =
      PlanSine(static_cast<float>(CurrentRate()), frequency, time_on_ms, time_off_ms);
  Load(BuildSine(plan, BuildScale()));
}

void PlayTwoTone(float f1, float f2, float level1_percent, float level2_percent) {
  g_settings.Kind = SignalKind::TwoTone;
  g_settings.Frequency = f1;
  g_settings.Frequency2 = f2;
  g_settings.Level1 = level1_percent;
  g_settings.Level2 = level2_percent;
  Load(BuildTwoTone(static_cast<float>(CurrentRate()), f1, f2, level1_percent, level2_percent,
                    BuildScale()));
}

void PlayMls(std::int32_t n) {
  g_settings.Kind = SignalKind::Mls;
  g_settings.MlsSize = n;
  std::vector<std::int16_t> chips;
  if (IsGeneratorMlsSize(n)) {
    // One MLS period of size n is n - 1 chips, so 4096 gives 4095 samples; any other size leaves
    // the vector empty, and Load then stops the generator.
    chips.resize(static_cast<std::size_t>(n - 1));
    GenerateSequence(n, chips, 1);
    ApplyScale(chips, BuildScale());
  }
  Load(std::move(chips));
}

void PlayFile(const std::string& path) {
  g_settings.Kind = SignalKind::File;
  g_settings.FilePath = path;
  std::vector<std::int16_t> samples = ReadSignalFile(path);
  // A file that cannot be read yields no samples, so nothing plays.
  ApplyScale(samples, BuildScale());
  Load(std::move(samples));
}

void RestartGenerator() {
  // This copy matters because the Play functions overwrite g_settings while reading their
  // arguments, and PlayFile would otherwise take a reference into the block it assigns.
  const GeneratorState s = g_settings;
  switch (s.Kind) {
    case SignalKind::File:
      PlayFile(s.FilePath);
      break;
    case SignalKind::Sine:
      PlaySine(s.Frequency, s.TimeOn, s.TimeOff);
      break;
    case SignalKind::TwoTone:
      PlayTwoTone(s.Frequency, s.Frequency2, s.Level1, s.Level2);
      break;
    case SignalKind::Mls:
      PlayMls(s.MlsSize);
      break;
    default:  // a block that never held a signal
      break;
  }
}

void StopGenerator() {
  SignalBuffers& sb = Signals();
  // When nothing is loaded, the listener is not called.
  if (!sb.loaded) return;
  StopPlay();
  sb.loaded = false;
  Notify();
}

bool EditGeneratorSettings(SignalKind kind) {
  // With no form installed, the settings stay untouched and the result is false.
  if (!g_form) return false;
  return g_form(kind, g_settings);
}

void SetGeneratorListener(std::function<void(bool)> listener) {
  g_listener = std::move(listener);
}

void SetGeneratorForm(std::function<bool(SignalKind, GeneratorState&)> form) {
  g_form = std::move(form);
}

}  // namespace vorn
