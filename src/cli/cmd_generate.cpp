// vorn-cli generate: plays one generator signal for a while on the chosen backend and
// reports the levels read back at the inputs (through the device under test in the
// virtual lab).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/generator_input.h"
#include "hardware/generator_signals.h"
#include "hardware/signal_file.h"

namespace vorn::cli {
namespace {

std::int32_t ParseMlsSize(const std::string& text) {
  if (text == "4k") return 4096;
  if (text == "8k") return 8192;
  if (text == "16k") return 16384;
  if (text == "32k") return 32768;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0' && IsGeneratorMlsSize(static_cast<std::int32_t>(n))) {
    return static_cast<std::int32_t>(n);
  }
  throw UsageError{"--size wants 4k, 8k, 16k or 32k (4096 ... 32768), not '" + text + "'"};
}

struct ChannelLevel {
  double volts_rms = 0.0;
  int peak = 0;
};

// Rms volts of one channel of a stereo capture: a sample value s is s*sqrt(2)/(32767*G)
// volts, G the conversion factor of the input range in use.
ChannelLevel LevelOf(const std::vector<std::int16_t>& stereo, int channel, float range_gain) {
  ChannelLevel l;
  double sum = 0.0;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    const int s = stereo[2 * i + static_cast<std::size_t>(channel)];
    sum += static_cast<double>(s) * s;
    l.peak = std::max(l.peak, std::abs(s));
  }
  const double rms = frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
  l.volts_rms = rms * std::sqrt(2.0) / (32767.0 * range_gain);
  return l;
}

double Dbu(double volts) {
  return 20.0 * std::log10(volts / 0.775 + 1e-18);
}

int RunGenerate(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"kind", "freq", "freq2", "on", "off", "level1", "level2", "size",
                             "file", "level", "seconds"});
  const std::string kind = a.Require("kind");
  a.Require("seconds");
  const double seconds = a.Number("seconds", 0.0);
  if (!(seconds > 0.0) || seconds > 86400.0) {
    throw UsageError{"--seconds wants a duration above 0 (at most a day)"};
  }
  GeneratorState s = GeneratorSettings();
  s.Frequency = static_cast<float>(a.Number("freq", kind == "twotone" ? 1000.0 : s.Frequency));
  s.Frequency2 = static_cast<float>(a.Number("freq2", s.Frequency2));
  s.TimeOn = static_cast<float>(a.Number("on", 0.0));
  s.TimeOff = static_cast<float>(a.Number("off", 0.0));
  s.Level1 = static_cast<float>(a.Number("level1", s.Level1));
  s.Level2 = static_cast<float>(a.Number("level2", s.Level2));
  if (kind == "sine") {
    s.Kind = SignalKind::Sine;
    if (!(s.Frequency > 0.0f)) throw UsageError{"--freq wants a frequency above 0 Hz"};
    if (s.TimeOn < 0.0f || s.TimeOff < 0.0f) throw UsageError{"--on/--off cannot be negative"};
    if (s.TimeOn + s.TimeOff > kMaxBurstMs) {
      // The burst would not fit the play buffer: the program's rule is a continuous sine.
      ShowMessage("Ton+Toff time too large", "ERROR");
      s.TimeOn = 0.0f;
      s.TimeOff = 0.0f;
    }
  } else if (kind == "twotone") {
    s.Kind = SignalKind::TwoTone;
    if (!(s.Frequency > 0.0f) || !(s.Frequency2 > 0.0f)) {
      throw UsageError{"--freq and --freq2 want frequencies above 0 Hz"};
    }
  } else if (kind == "mls") {
    s.Kind = SignalKind::Mls;
    s.MlsSize = ParseMlsSize(a.Get("size", "32k"));
  } else if (kind == "file") {
    s.Kind = SignalKind::File;
    s.FilePath = a.Require("file");
  } else {
    throw UsageError{"--kind wants sine, twotone, mls or file, not '" + kind + "'"};
  }

  // The hardware as every command starts it, with the board's level calibration.
  auto session = StartCliHardware(global);
  if (const auto level = OutputLevelOption(a)) Board().OutputLevel = *level;
  SetOutputLevel(Board().OutputLevel);

  // The form's rule: a frequency the board cannot play or tones beyond full scale are
  // refused instead of playing nothing or clipping.
  if (auto problem = GenSignalProblem(s, CurrentRate())) throw UsageError{problem->text};
  if (s.Kind == SignalKind::File && ReadSignalFile(s.FilePath).empty()) {
    throw std::runtime_error("the signal file '" + s.FilePath +
                             "' cannot be read or holds no samples");
  }
  GeneratorSettings() = s;
  const int rate = CurrentRate();
  OpenOutput(rate);
  OpenInputStereo(rate);
  RestartGenerator();
  std::printf("playing %s at %.2f dBu for %g s\n", kind.c_str(), Board().OutputLevel, seconds);
  if (s.Kind == SignalKind::Sine) std::printf("sine: %.4f Hz\n", s.Frequency);
  if (s.Kind == SignalKind::TwoTone) {
    std::printf("tones: %.7g Hz and %.7g Hz\n", TwoToneBin(rate, s.Frequency) * rate / 16384.0,
                TwoToneBin(rate, s.Frequency2) * rate / 16384.0);
  }
  if (!GeneratorPlaying()) throw std::runtime_error("the generator has nothing to play");

  ActiveBackend().clock->SleepMs(seconds * 1000.0);

  if (!AudioPresent()) {
    std::printf("no board audio device: the signal was built but nothing was played\n");
  } else {
    // Read the level back over the last half second, ranging the input so it does not
    // clip; the loop stops at the first capture that needs no range change.
    std::vector<std::int16_t> capture(static_cast<std::size_t>(rate));
    for (int pass = 0; pass < 10; ++pass) {
      CaptureBlock(capture.size() / 2, true, capture.data());
      const int peak = std::max(LevelOf(capture, 0, 1.0f).peak, LevelOf(capture, 1, 1.0f).peak);
      if (!AutoRange(peak, s.Kind == SignalKind::Sine ? s.Frequency : 0.0f)) break;
    }
    const float g = Board().RangeGain[Board().InputRange + 4];
    for (int ch = 0; ch < 2; ++ch) {
      const ChannelLevel l = LevelOf(capture, ch, g);
      std::printf("input %c: %.4f V rms (%.2f dBu), peak %d, range %d dB\n", ch ? 'B' : 'A',
                  l.volts_rms, Dbu(l.volts_rms), l.peak, Board().InputRange * 10);
    }
  }
  StopGenerator();
  return 0;
}

const CommandRegistration reg(
    {"generate",
     "generate --kind sine|twotone|mls|file [--freq HZ] [--freq2 HZ] [--on MS] [--off MS]\n"
     "              [--level1 %] [--level2 %] [--size 4k..32k] [--file SIG] [--level DBU]\n"
     "              --seconds S   play a generator signal and report the input levels",
     RunGenerate});

}  // namespace
}  // namespace vorn::cli
