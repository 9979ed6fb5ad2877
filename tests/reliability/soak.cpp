// soak [MINUTES] [lab|null]: the FFT analyser and the MLS loop take turns for MINUTES
// (default 30) in the virtual lab paced like a real board, or over ALSA's null device, where
// the streams' I/O thread records in real time whether the passes keep up or not. Prints the
// resident memory after the warm-up (the first round) and at the end, passes per second, and the
// analyser's dropped blocks checked against the capture positions: every stretch of recorded frames
// that no analysed block covered must have been counted as dropped by the analyser. Exit status 1
// when the memory grew by more than 5 % after the warm-up or a drop went uncounted.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "alsa_null_device.h"
#include "fft/fft_analyser.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/generator.h"
#include "mls/mls_engine.h"
#include "mls/mls_settings.h"

using namespace vorn;
using WallClock = std::chrono::steady_clock;

namespace {

// Messages are counted and the last one kept: a night of logging must not grow a list.
class CountingDialogs : public UserDialogs {
 public:
  MsgAnswer Message(const std::string& text, const std::string& caption, MsgButtons b) override {
    ++count;
    last = caption + ": " + text;
    return FirstButton(b);
  }
  std::optional<std::string> FileName(const FileDialogRequest&) override { return std::nullopt; }
  long count = 0;
  std::string last;
};

long RssKb() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      f >> kb;
      return kb;
    }
    f.ignore(1 << 16, '\n');
  }
  return -1;
}

double Seconds(WallClock::time_point a, WallClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Totals {
  long fft_passes = 0, fft_dropped = 0, uncovered_stretches = 0;
  long long frames = 0, uncovered_frames = 0;
  long mls_passes = 0;
  double fft_s = 0, mls_s = 0;
};

// The analyser free-running on a 1 kHz tone for `seconds`.
void AnalyserTurn(double seconds, Totals& t) {
  FftAnalyser a;
  TFFTSettings s = FftAnalyser::Defaults();
  s.Size = 4096;
  s.FreeRun = 1;
  s.AvgMode = kFftAvgExp;
  s.TargetAverages = 16;
  a.Edited() = s;
  PlaySine(1000.0f, 0.0f, 0.0f);
  const auto t0 = WallClock::now();
  a.Start();
  std::int64_t last = -1;
  const double block_ms = 1000.0 * s.Size / s.Rate;
  while (a.IsRunning() && Seconds(t0, WallClock::now()) < seconds) {
    if (a.ProcessPass()) {
      ++t.fft_passes;
      const std::int64_t p = ContinuousPosition();
      // Frames between the previous analysed block's end and this block's start.
      if (last >= 0 && p - last > static_cast<std::int64_t>(s.Size)) {
        ++t.uncovered_stretches;
        t.uncovered_frames += p - last - s.Size;
      }
      last = p;
    } else {
      HardwareSleepMs(block_ms / 8.0);
    }
  }
  t.frames += last > 0 ? last : 0;
  t.fft_dropped += static_cast<long>(a.DroppedBlocks());
  a.Stop();
  StopGenerator();
  t.fft_s += Seconds(t0, WallClock::now());
}

// MLS measurements of 16k back to back, as the window's loop runs them, for `seconds`.
void MlsTurn(TMlsEngine& engine, double seconds, Totals& t) {
  TMlsSettings s = DefaultMlsSettings();
  SetMlsSize(s, 16384);
  const auto t0 = WallClock::now();
  while (Seconds(t0, WallClock::now()) < seconds) {
    engine.Measure(s);
    ++t.mls_passes;
  }
  t.mls_s += Seconds(t0, WallClock::now());
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::strtod(argv[1], nullptr) : 30.0;
  const std::string mode = argc > 2 ? argv[2] : "lab";
  if (!(minutes > 0) || (mode != "lab" && mode != "null")) {
    std::fprintf(stderr, "usage: soak [MINUTES] [lab|null]\n");
    return 2;
  }
  char pattern[] = "/tmp/vorn-soak-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  SetInstallDir(pattern);
  CountingDialogs dialogs;
  SetDialogs(&dialogs);
  std::optional<test::AlsaNullDevice> null_device;
  HardwareOptions o;
  if (mode == "null") {
    null_device.emplace();
    o = test::AlsaNullDevice::Options();
  } else {
    o.backend = "sim";
    o.dut = "lowpass1:fc=1000";
    o.paced = true;
  }
  HardwareSession session(o);
  if (session.ErrorCode() != 0) {
    std::fprintf(stderr, "soak: the %s backend did not start (code %d)\n", mode.c_str(),
                 session.ErrorCode());
    return 1;
  }
  std::printf("soak: %.1f minutes on the %s\n", minutes,
              mode == "null" ? "ALSA null device" : "virtual lab (paced)");

  const double turn_s = 20.0;
  TMlsEngine engine;
  Totals t;
  const auto start = WallClock::now();
  long warm_rss = -1;
  int round = 0;
  std::printf("%8s %9s %11s %9s %11s %9s\n", "minutes", "rss_kb", "fft_passes", "dropped",
              "uncovered", "mls");
  while (Seconds(start, WallClock::now()) < minutes * 60.0) {
    AnalyserTurn(turn_s, t);
    MlsTurn(engine, turn_s, t);
    ++round;
    const long rss = RssKb();
    if (round == 1) warm_rss = rss;
    std::printf("%8.2f %9ld %11ld %9ld %11ld %9ld\n", Seconds(start, WallClock::now()) / 60.0, rss,
                t.fft_passes, t.fft_dropped, t.uncovered_stretches, t.mls_passes);
    std::fflush(stdout);
  }
  const long end_rss = RssKb();
  const double growth = warm_rss > 0 ? 100.0 * (end_rss - warm_rss) / warm_rss : 0.0;
  std::printf("rss after warm-up %ld kB, at the end %ld kB (%+.2f %%)\n", warm_rss, end_rss,
              growth);
  std::printf(
      "analyser: %ld passes, %.1f passes/s, %lld frames recorded, %ld dropped blocks "
      "counted, %ld uncovered stretches (%lld frames)\n",
      t.fft_passes, t.fft_passes / t.fft_s, t.frames, t.fft_dropped, t.uncovered_stretches,
      t.uncovered_frames);
  std::printf("mls: %ld measurements of 16k, %.2f per second\n", t.mls_passes,
              t.mls_passes / t.mls_s);
  std::printf("messages: %ld%s%s\n", dialogs.count, dialogs.count ? ", last: " : "",
              dialogs.last.c_str());
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  const bool ok = growth <= 5.0 && t.uncovered_stretches <= t.fft_dropped && dialogs.count == 0;
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
