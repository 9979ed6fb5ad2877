// vorn-cli calibrate level|sine|mls|all: the calibration procedures on the chosen backend;
// the files go into the data root's cal/ folder. `all` is the program's Calibration command:
// the level, sinusoidal and MLS calibrations in turn (each stops the sequence when it fails).
// Progress goes to standard error, the files written to standard output. On a generic
// audio interface the level calibration asks on the terminal for the loop cable and the
// voltmeter reading.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "files/user_dialogs.h"
#include "hardware/backend.h"
#include "hardware/calibration_sequence.h"
#include "hardware/level_calibration_file.h"
#include "mls/mls_engine.h"
#include "sine/sine_calibration.h"

namespace vorn::cli {
namespace {

// A generic interface's calibration asks the user: the cable prompt (Enter goes on,
// end of input cancels) and the voltmeter reading, both on the terminal.
class TerminalDialogs : public UserDialogs {
 public:
  MsgAnswer Message(const std::string& text, const std::string& caption,
                    MsgButtons buttons) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    std::fprintf(stderr, "[Enter to go on] ");
    std::fflush(stderr);
    return ReadLine() ? FirstButton(buttons) : MsgAnswer::Cancel;
  }
  std::optional<std::string> FileName(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> Text(const std::string& text, const std::string& caption) override {
    std::fprintf(stderr, "%s: %s ", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return ReadLine();
  }

 private:
  static std::optional<std::string> ReadLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
  }
};

void ShowProgress(int pct, const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%3d%%  %s\n", pct, line.c_str());
  std::fflush(stderr);
}

int RunCalibrate(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {});
  const std::string what = a.Positional().size() == 1 ? a.Positional()[0] : std::string();
  if (what != "level" && what != "sine" && what != "mls" && what != "all")
    throw UsageError{"calibrate wants what to calibrate: level, sine, mls or all"};
  auto session = StartCliHardware(global);
  TerminalDialogs terminal;
  const ScopedDialogs asking(terminal);
  TMlsEngine engine;
  std::vector<std::string> written;
  auto mls = [&](const CalibrationProgress& progress) {
    engine.callbacks.progress = progress;
    for (const std::string& f : RunMlsCalibration(engine)) written.push_back(f);
  };
  std::vector<CalibrationStep> steps;
  std::string sine_file;
  auto sine = [&](const CalibrationProgress& progress) {
    TSinEngine& e = SinEngine();
    e.input_offset = 0;  // acquisition already removes the latency
    sine_file = RunSineCalibration(e, progress).string();
  };
  for (CalibrationStep& s : CalibrationSteps(sine, mls))
    if (what == "all" || s.name == what) steps.push_back(std::move(s));
  // On the hardware's clock: real time on a board, the time a board would take (its waits
  // and audio) in the virtual lab, which itself runs faster.
  const double start_ms = ActiveBackend().clock->NowMs();
  const CalibrationOutcome out = RunCalibrationSequence(steps, ShowProgress);
  std::fprintf(stderr, "calibration time on the board's clock: %.1f s\n",
               (ActiveBackend().clock->NowMs() - start_ms) / 1000.0);
  for (const std::string& done : out.completed) {
    if (done == "level") std::printf("written: %s\n", LevelCalibrationPath().string().c_str());
    if (done == "sine") std::printf("written: %s\n", sine_file.c_str());
    if (done == "mls")
      for (const std::string& f : written) std::printf("written: %s\n", f.c_str());
  }
  if (!out.Ok()) {
    std::fprintf(stderr, "calibrate: the %s calibration failed: %s\n", out.failed_step.c_str(),
                 out.message.c_str());
    return 1;
  }
  return 0;
}

const CommandRegistration reg({"calibrate",
                               "calibrate level|sine|mls|all  the level calibration "
                               "(cal/levpci.cal), the sinusoidal (cal/sinpci.cal), the MLS\n"
                               "                calibration files (4 rates x 5 sizes), or all "
                               "in turn",
                               RunCalibrate});

}  // namespace
}  // namespace vorn::cli
