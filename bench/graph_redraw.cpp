// Full redraw of a 1000 x 600 frequency graph holding eight curves of 2048 points (main,
// five overlays, two limits): frame, grid, labels and curves into the off-screen canvas,
// with screen line widths 1 and 2, alone and as part of a measurement pass; and of a time
// graph showing a long impulse whole.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/model/colour_scheme.h"

namespace {

vorn::TCurveRecord Wiggly(int k) {
  vorn::TCurveRecord r;
  r.FirstX = 10;
  r.LastX = 24000;
  r.Shown = 1;
  for (int i = 0; i < vorn::kCurvePoints; ++i)
    r.Points[i] = 50.0f + 8.0f * k - 6.0f + 12.0f * std::sin(i * 0.013f * (k + 1)) +
                  3.0f * std::sin(i * 0.41f);
  return r;
}

struct Fixture {
  Fixture() {
    static int argc = 1;
    static char name[] = "bench_graph_redraw";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(argc, argv);
    owner = new QWidget;
    owner->resize(1000, 600);
    owner->show();
    graph = new vorn::TAudioGraph(owner);
    graph->show();
    graph->SetLeftMin(0);
    graph->SetLeftMax(100);
    graph->Display[0].Shown = 1;
    for (int k = 1; k <= 5; ++k) {
      graph->MainInput = Wiggly(k);
      graph->RedrawCurves();
      graph->StoreOverlay(k);
    }
    graph->LimitInput1 = Wiggly(6);
    graph->LimitInput2 = Wiggly(7);
    graph->MainInput = Wiggly(0);
    graph->RedrawCurves();
  }
  QApplication* app;
  QWidget* owner;
  vorn::TAudioGraph* graph;
};

Fixture& Get() {
  static Fixture f;
  return f;
}

void BM_FullRedraw(benchmark::State& state) {
  vorn::ApplyLineWidths(static_cast<int>(state.range(0)), 1);
  vorn::TAudioGraph& g = *Get().graph;
  g.ApplyColors();
  for (auto _ : state) {
    g.RedrawCurves();
    benchmark::DoNotOptimize(g.Canvas().constBits());
  }
  int drawn = 0;
  for (const auto& r : g.Display) drawn += r.Drawn;
  state.counters["curves"] = drawn;
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What an analyser's measurement pass asks of its graph: the x and y ranges, the axes,
// then a new main curve; overlays and limits stay as they are.
void BM_PassRedraw(benchmark::State& state) {
  vorn::ApplyLineWidths(static_cast<int>(state.range(0)), 1);
  vorn::TAudioGraph& g = *Get().graph;
  g.ApplyColors();
  const vorn::TCurveRecord mains[2] = {Wiggly(0), Wiggly(8)};
  int pass = 0;
  for (auto _ : state) {
    g.MainInput = mains[pass++ % 2];
    g.SetXMin(20);
    g.SetXMax(20000);
    g.SetLeftMin(0);
    g.SetLeftMax(100);
    g.DrawAxes(true);
    g.RedrawCurves();
    benchmark::DoNotOptimize(g.Canvas().constBits());
  }
}
BENCHMARK(BM_PassRedraw)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A 128k-sample impulse (2.7 s at 48 kHz) on a 1000 x 400 time graph showing all of it:
// about 130 samples per pixel column.
void BM_TimeRedraw(benchmark::State& state) {
  vorn::ApplyLineWidths(1, 1);
  Get();
  static std::vector<float> samples = [] {
    std::vector<float> v(131072);
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = std::exp(-static_cast<float>(i) / 8000.0f) * std::sin(static_cast<float>(i) * 0.07f);
    return v;
  }();
  QWidget owner;
  owner.resize(1000, 400);
  owner.show();
  auto* g = new vorn::TAudioGraphLin(&owner);
  g->show();
  g->SampleData = samples.data();
  g->SampleCount = static_cast<int>(samples.size());
  g->DataTime1 = static_cast<float>(samples.size()) / 48.0f;
  g->TimeMin = 0;
  g->TimeMax = g->DataTime1;
  g->WindowStart = 100;
  g->WindowStop = 20000;
  for (auto _ : state) {
    g->Redraw();
    benchmark::DoNotOptimize(g->Canvas().constBits());
  }
  state.counters["drawn"] = g->CurveDrawn;
}
BENCHMARK(BM_TimeRedraw)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
