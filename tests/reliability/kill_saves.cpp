// kill_saves [KILLS]: proves that saves are crash-safe. For each file kind a child process
// saves the kind over an existing file again and again, alternating two different
// contents, and is killed with SIGKILL at a random moment; the file on disk must then be
// byte for byte the complete old or the complete new one. KILLS (default 200) are spread
// over the kinds. Exit status 0 when every file survived, 1 otherwise.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/autosave.h"
#include "files/data_root.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "graph/model/graph_state.h"
#include "hardware/backend.h"
#include "hardware/level_calibration.h"
#include "hardware/signal_file.h"
#include "meters/meter_file.h"
#include "meters/multi_meter.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_file.h"
#include "mls/mls_settings.h"
#include "processing/process_record.h"
#include "sine/sine_file.h"
#include "sine/sine_plan.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"
#include "thiele_small/ts_file.h"
#include "waterfall/wtf_file.h"
#include "waterfall/wtf_settings.h"

using namespace vorn;
namespace fs = std::filesystem;

namespace {

// One file kind under test: a name for the messages, the path whose bytes are compared after each
// kill, and a callback that rewrites that path with one of two contents chosen by its argument.
struct Kind {
  std::string name;
  fs::path file;
  std::function<void(int variant)> save;  // variant 0 or 1: two different contents
};

// Both the arrays and the notes differ between variants: the impulse real part at point k is
// (variant+1)/(k+1) and the spectrum real part is 2·variant+1. For example, at k=0 variant 0 gives
// 1 and 1, and variant 1 gives 2 and 3.
MlsDocument MlsDoc(int variant) {
  MlsDocument doc;
  doc.settings = DefaultMlsSettings();
  SetMlsSize(doc.settings, 16384);
  doc.arrays.Resize(16384);
  for (int k = 0; k < 16384; ++k) {
    doc.arrays.impulse_re[k] = static_cast<float>(variant + 1) / static_cast<float>(k + 1);
    doc.arrays.spectrum_re[k] = static_cast<float>(variant * 2 + 1);
  }
  doc.name_notes.Notes = variant ? "new" : "old";
  return doc;
}

// The plan has 200 steps from 20 Hz, 100 Hz apart, so the last is 20 + 100·199 = 19920. The
// fundamental's real part is 0.5 or 1.5 by variant. The unit argument lets one builder serve both
// the .sin and the .sini kinds.
SinMeasurement SinDoc(int variant, std::uint8_t unit) {
  SinMeasurement m;
  std::vector<float> plan;
  for (int i = 0; i < 200; ++i) plan.push_back(20.0f + 100.0f * static_cast<float>(i));
  m.steps = SinStepTableFor(plan);
  for (int i = 0; i < 200; ++i)
    m.results.Fundamental[i] = {plan[i], 0.5f + static_cast<float>(variant), -0.1f};
  m.settings.Unit = unit;
  m.notes = variant ? "new" : "old";
  return m;
}

// n runs from 0 to 30 inclusive, so there are 31 curves, each filled with -(n+variant). Variant 1
// therefore differs from variant 0 in every curve, as well as in the notes.
WtfDocument WtfDoc(int variant) {
  WtfDocument d;
  d.settings = DefaultWtfSettings();
  d.settings.Spectra = 30;
  d.name_notes.Notes = variant ? "new" : "old";
  for (int n = 0; n <= 30; ++n) {
    TCurveRecord c;
    c.FirstX = 20.0f;
    c.LastX = 22339.2f;
    c.Points.fill(-static_cast<float>(n + variant));
    d.curves.push_back(c);
  }
  return d;
}

// Each lambda captures its path or root by value, so it remains valid after Kinds returns and
// inside each forked child. Paths such as MlsSetupPath() are computed here, after main has already
// called SetInstallDir(root).
std::vector<Kind> Kinds(const fs::path& root) {
  std::vector<Kind> kinds;
  kinds.push_back({"setup", root / "vornpci.stp", [root](int v) {
                     SetupRecord s;
                     s.General.CompanyName = v ? "new company" : "old company";
                     SaveSetup(s, root / "vornpci.stp");
                   }});
  kinds.push_back(
      {"mls file", root / "m.mls", [root](int v) { SaveMlsFile(root / "m.mls", MlsDoc(v)); }});
  // The two variants differ only in MLS size, 8192 against 16384.
  kinds.push_back({"mls setup", MlsSetupPath(), [](int v) {
                     TMlsSettings s = DefaultMlsSettings();
                     SetMlsSize(s, v ? 8192 : 16384);
                     SaveMlsSetup(s);
                   }});
  kinds.push_back({"mls calibration", MlsCalibrationPath(48000, 14), [](int v) {
                     std::vector<float> re(16384, v ? 2.0f : 1.0f), im(16384, 0.0f);
                     WriteMlsCalibration(48000, 14, re, im);
                   }});
  kinds.push_back({"fft file", root / "f.fft", [root](int v) {
                     FftAnalyser a;
                     TFFTSettings s;
                     s.Size = 16384;
                     a.SetRunning(s);
                     a.Adopt();
                     SaveFftFile(a, root / "f.fft", v ? "new" : "old");
                   }});
  kinds.push_back({"fft setup", DataPath(kFftSetupFile), [](int v) {
                     FftAnalyser a;
                     a.Edited().Size = v ? 2048 : 4096;
                     SaveFftSetup(a);
                   }});
  kinds.push_back({"graph state", root / "g.grf", [root](int v) {
                     TFreqGraphState g;
                     g.XMin = v ? 10.0f : 20.0f;
                     g.Records[0].Points.fill(static_cast<float>(v));
                     SaveFreqGraphState(root / "g.grf", g);
                   }});
  kinds.push_back({"signal file", root / "s.sig", [root](int v) {
                     std::vector<std::int16_t> samples(32767,
                                                       static_cast<std::int16_t>(v ? 1000 : -1000));
                     WriteSignalFile(root / "s.sig", samples);
                   }});
  kinds.push_back({"sin file", root / "s.sin",
                   [root](int v) { SaveSinFile(root / "s.sin", SinDoc(v, kSinDbv)); }});
  kinds.push_back({"sini file", root / "s.sini",
                   [root](int v) { SaveSinFile(root / "s.sini", SinDoc(v, kSinOhm)); }});
  kinds.push_back(
      {"wtf file", root / "w.wtf", [root](int v) { SaveWtfFile(root / "w.wtf", WtfDoc(v)); }});
  kinds.push_back({"met file", root / "m.met", [root](int v) {
                     MultiMeter m;
                     m.SetParameter(kMeterVoltage);
                     m.Readings[kMeterVoltage] = v ? 0.775f : 1.0f;
                     SaveMetFile(m, root / "m.met", v ? "new" : "old");
                   }});
  kinds.push_back({"sml file", root / "t.sml", [root](int v) {
                     TSDocument d;
                     d.Comment = v ? "new" : "old";
                     d.Main.Fs = v ? 50.0f : 40.0f;
                     d.Main.Re = 6.0f;
                     SaveSmlFile(root / "t.sml", d);
                   }});
  // There is one kind per process technique, and its file name is "p" followed by that technique's
  // extension. The variants differ only in Value1, which is 2 or 3.
  for (const ProcessTechnique t : {ProcessTechnique::Mls, ProcessTechnique::Sin}) {
    const fs::path file = root / (std::string("p") + ProcessExtension(t));
    kinds.push_back({std::string("process file ") + ProcessExtension(t), file, [file, t](int v) {
                       TProcessRecord r;
                       r.Code = 1;
                       r.Source = kSourceValue;
                       r.Value1 = v ? 2.0f : 3.0f;
                       SaveProcessFile(file, t, r);
                     }});
  }
  kinds.push_back({"autosave definition", root / "a.asd", [root](int v) {
                     TAutoSaveDefinition d;
                     d.RootName = v ? "new" : "old";
                     SaveAutoSaveDefinition(d, root / "a.asd");
                   }});
  kinds.push_back({"lsw file", root / "s.lsw", [root](int v) {
                     SweepDocument d;
                     d.settings.Size = 32768;
                     d.view = SweepViewSettings(d.settings);
                     d.result.N = 32768;
                     d.result.harmonic_size = 8192;
                     d.result.linear.assign(32768, v ? 0.5f : 0.25f);
                     for (auto& h : d.result.harmonics) h.assign(8192, v ? 0.01f : 0.02f);
                     SaveSweepFile(root / "s.lsw", d);
                   }});
  kinds.push_back({"lsw setup", SweepSetupPath(), [](int v) {
                     TSweepSettings s;
                     s.Seconds = v ? 5.0f : 10.0f;
                     SaveSweepSetup(s);
                   }});
  kinds.push_back({"wtf setup", WtfSetupPath(), [](int v) {
                     TWtfSettings s = DefaultWtfSettings();
                     s.Spectra = v ? 20 : 30;
                     SaveWtfSetup(s);
                   }});
  // The level calibration measures for a while and writes its file at the end: killed
  // anywhere, the previous calibration is there whole (or the new one).
  kinds.push_back({"level calibration", DataPath("cal/levpci.cal"), [](int v) {
                     // Variant 0 writes a fixed table directly. Variant 1 runs a whole calibration
                     // on a simulated wire before its file is written, so kills can land during
                     // the measurement as well as during the write.
                     if (v == 0) {
                       TLevelCalibration t = LevelTablesOf(BoardState{});
                       t.MaxOut = 2.0f;
                       WriteLevelCalibration(t);
                       return;
                     }
                     // This simulated session exists only within this branch and ends when the
                     // lambda returns.
                     HardwareSession lab({.backend = "sim", .dut = "wire", .noise = 0});
                     RunLevelCalibration();
                   }});
  return kinds;
}

// A missing file gives an empty vector, and the error_code overload of fs::exists does not throw.
// Since the old content is checked to be non-empty, a file left absent by a kill matches neither
// content and counts as a failure.
std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  return ReadFileBytes(file);
}

}  // namespace

// KILLS is parsed with strtol, so text that is not a number yields 0. That case, and any negative
// count, exits with status 2, which is distinct from the 1 that reports a failure.
int main(int argc, char** argv) {
  const long kills = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
  if (kills <= 0) {
    std::fprintf(stderr, "usage: kill_saves [KILLS]\n");
    return 2;
  }
  // mkdtemp fills in the XXXXXX in place, so pattern then names the created directory. The cal
  // subfolder is created for the level calibration file.
  char pattern[] = "/tmp/vorn-kill-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  SetInstallDir(root);
  fs::create_directories(root / "cal");
  // The generator is seeded from random_device, so the kill moments change from run to run and a
  // failing moment may not repeat.
  std::mt19937 rng(std::random_device{}());

  std::vector<Kind> kinds = Kinds(root);
  int failures = 0;
  long done = 0, old_seen = 0, new_seen = 0, litter = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Kind& k = kinds[i];
    // The two complete contents, and how long the longer save takes.
    auto timed = [&](int v) {
      const auto t0 = std::chrono::steady_clock::now();
      k.save(v);
      return std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now() - t0)
          .count();
    };
    // Saving variant 1 and then variant 0 leaves the old content on disk before the kills begin.
    // save_us keeps the slower of the two timings.
    const auto new_us = timed(1);
    const auto new_bytes = Bytes(k.file);
    const auto save_us = std::max(new_us, timed(0));
    const auto old_bytes = Bytes(k.file);
    // If the two contents were identical, or the old one were empty, a surviving file could not be
    // classified, so the whole run stops here.
    if (old_bytes == new_bytes || old_bytes.empty()) {
      std::fprintf(stderr, "%s: the two contents are not distinct\n", k.name.c_str());
      return 1;
    }
    // Kills are spread evenly: each kind gets kills / kinds.size(), and the first kills %
    // kinds.size() kinds get one more. For example, with the 20 kinds built above, 205 kills give
    // 11 to the first five kinds and 10 to the rest.
    const long share = kills / static_cast<long>(kinds.size()) +
                       (static_cast<long>(i) < kills % static_cast<long>(kinds.size()) ? 1 : 0);
    // Kill anywhere within the first few saves: before, inside and between them.
    std::uniform_int_distribution<long> delay(0, 3 * std::max<long>(save_us, 200));
    for (long n = 0; n < share; ++n) {
      const pid_t child = fork();
      if (child < 0) return 1;
      // The child never leaves this loop. It alternates contents, starting with the new one, until
      // SIGKILL ends it, so the file may be caught mid-save or between saves.
      if (child == 0) {
        for (int v = 1;; v ^= 1) k.save(v);
      }
      // The delay is drawn in microseconds, matching the units of save_us.
      usleep(static_cast<useconds_t>(delay(rng)));
      kill(child, SIGKILL);
      int status = 0;
      // The child is reaped before the file is read, so no write can still be in progress when the
      // bytes are compared.
      waitpid(child, &status, 0);
      ++done;
      const auto now = Bytes(k.file);
      // Only the complete old or the complete new content passes. Anything else is counted and
      // reported, and the loop continues with the next kill.
      if (now == old_bytes) {
        ++old_seen;
      } else if (now == new_bytes) {
        ++new_seen;
      } else {
        ++failures;
        std::fprintf(stderr, "%s: torn or missing file after kill %ld (%zu bytes)\n",
                     k.name.c_str(), n, now.size());
      }
      // A killed save leaves its temporary file behind; count and clear it.
      for (const auto& e : fs::directory_iterator(k.file.parent_path())) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) {
          ++litter;
          fs::remove(e.path());
        }
      }
      // The old content is rewritten so that every kill of this kind starts from the same known
      // file.
      k.save(0);
    }
  }
  std::printf(
      "%ld kills over %zu file kinds: %ld old, %ld new, %d torn or missing; %ld "
      "temporary files left by killed saves\n",
      done, kinds.size(), old_seen, new_seen, failures, litter);
  // The temporary root is removed even after failures; the exit status alone reports whether any
  // file was torn or missing.
  fs::remove_all(root);
  return failures == 0 ? 0 : 1;
}
