// Start-up of the main window: from nothing to a shown, usable window (setup files read,
// hardware started, menus, toolbar and levels in place), without and with the virtual lab.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_form.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"

namespace {

void StartUp(benchmark::State& state, const char* backend) {
  vorn::RecordingDialogs dialogs;
  vorn::ScopedDialogs scoped(dialogs);
  for (auto _ : state) {
    vorn::TMainForm form({backend, ""});
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.isVisible());
  }
}

void BM_StartUpNoHardware(benchmark::State& state) {
  StartUp(state, "none");
}
void BM_StartUpVirtualLab(benchmark::State& state) {
  StartUp(state, "sim");
}
BENCHMARK(BM_StartUpNoHardware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpVirtualLab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string root = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  vorn::SetInstallDir(root);
  vorn::EnsureDataRoot();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
