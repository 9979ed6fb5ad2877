// What waiting for a ringing device costs a stepped-sine impedance sweep of the kind the
// Thiele-Small parameters are taken from (1/48 octave, 10 Hz ... 20 kHz) of the virtual
// lab's loudspeakers, from a driver that hardly rings (Qms 2) to a sharp one (Qms 15): the
// playing on the board's clock against the usual bursts alone, and the computing time of
// the lab and the sweep.

#include <benchmark/benchmark.h>

#include "hardware/backend.h"
#include "sine/sine_engine.h"
#include "sine/sine_plan.h"

namespace {

using namespace vorn;

struct Speaker {
  const char* dut;
};
const Speaker kSpeakers[] = {
    {"speaker:re=6,le=0.5e-3,fs=50,qms=2,qes=0.5,vas=20,sd=0.0133"},
    {"speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133"},
    {"speaker:re=6,le=0.5e-3,fs=80,qms=10,qes=0.8,vas=20,sd=0.0133"},
    {"speaker:re=6,le=0.5e-3,fs=30,qms=15,qes=0.4,vas=20,sd=0.0133"},
};

void BM_SpeakerImpedanceSweep(benchmark::State& state) {
  const Speaker& sp = kSpeakers[state.range(0)];
  std::size_t played = 0, usual = 0;
  for (auto _ : state) {
    HardwareSession hw({.backend = "sim", .dut = sp.dut, .noise = 0, .ideal_board = true});
    TSinEngine e;
    e.input_offset = 0;
    e.use_calibration = false;
    e.edited.FreqMin = 10.0f;
    e.edited.FreqMax = 20000.0f;
    e.edited.Resolution = 4;
    e.edited.Stepped = 1;
    e.edited.Unit = kSinOhm;
    SinSweep sweep(e);
    sweep.RunToEnd();
    played = sweep.PlayedSamples();
    usual = 0;
    for (int j = 0; j < sweep.Table().Count; ++j)
      usual += SinStepPlayLength(sweep.Table().Steps[j].Length);
  }
  state.SetLabel(sp.dut);
  state.counters["played_s"] = static_cast<double>(played) / 48000.0;
  state.counters["usual_s"] = static_cast<double>(usual) / 48000.0;
  state.counters["extra_pct"] = 100.0 * (static_cast<double>(played) / usual - 1.0);
}
BENCHMARK(BM_SpeakerImpedanceSweep)
    ->DenseRange(0, 3)
    ->ArgName("speaker")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
