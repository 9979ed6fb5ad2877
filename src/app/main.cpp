// vorn: the window program. One instance per user and data root; a later start hands its
// file to the running one and ends.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/help_form.h"
#include "app/main_form.h"
#include "app/qt_dialogs.h"
#include "app/screenshot.h"
#include "app/single_instance.h"
#include "app/splash_form.h"
#include "app/techniques.h"
#include "files/data_root.h"
#include "files/record_io.h"
#include "meters/lcr_sine_sources.h"
#include "sine/ui/sin_main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("vorn");
  QApplication::setApplicationDisplayName("VORN");
  // The desktop entry's name, so the desktop matches windows to the entry and its icon.
  QApplication::setDesktopFileName("org.vornwin.vorn");
  QApplication::setWindowIcon(QIcon(":/icons/app/vorn.svg"));

  vorn::AppOptions options;
  std::string error;
  if (!vorn::ParseAppOptions(QApplication::arguments(), options, error)) {
    std::fprintf(stderr, "vorn: %s\n%s", error.c_str(), vorn::AppUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(vorn::AppUsage().c_str(), stdout);
    return 0;
  }
  if (!options.home.empty()) vorn::SetInstallDir(options.home);
  try {
    vorn::EnsureDataRoot();
    vorn::SeedHelpFiles();
  } catch (const vorn::FileError& e) {
    std::fprintf(stderr, "vorn: %s\n", e.what());
    return 1;
  }
  // The LCR meter corrects its voltages by the sinusoidal calibration and takes its
  // analysis delay from the sinusoidal window's running settings.
  vorn::UseSineSourcesForLcr(
      []() -> const vorn::TSinSettings& { return vorn::SinProcess().running; });

  vorn::SingleInstance instance;
  QString lock_error;
  if (!instance.BecomeFirst(&lock_error)) {
    if (!lock_error.isEmpty()) {
      std::fprintf(stderr, "vorn: %s\n", qPrintable(lock_error));
      return 1;
    }
    QString hand_error;
    if (!vorn::HandOverToRunningInstance(options.file, &hand_error)) {
      std::fprintf(stderr, "vorn: %s\n", qPrintable(hand_error));
      return 1;
    }
    return 0;
  }

  vorn::QtDialogs dialogs;
  vorn::SetDialogs(&dialogs);
  const vorn::TechniqueWindows technique_windows;

  std::optional<vorn::TSplashForm> splash;
  if (!options.no_splash) {
    splash.emplace();
    splash->show();
    QApplication::processEvents();
  }
  int rc = 0;
  {
    // The virtual lab keeps a board's pace here; VORN_LAB_PACE=0 lets scripts run it flat out.
    const char* pace = std::getenv("VORN_LAB_PACE");
    vorn::TMainForm form({options.backend, options.dut, !(pace && std::string(pace) == "0"),
                          options.device, options.lab_interface});
    dialogs.SetParent(&form);
    QObject::connect(&instance, &vorn::SingleInstance::RestoreRequested, &form,
                     &vorn::TMainForm::RestoreInstance);
    QObject::connect(&instance, &vorn::SingleInstance::OpenAutoFileRequested, &form,
                     &vorn::TMainForm::OpenAutoFile);
    if (options.file) form.SetPendingFile(*options.file);
    form.show();
    splash.reset();
    if (!options.screenshot.empty()) {
      rc = vorn::TakeScreenshot(form, options);
    } else if (options.quit_after_start) {
      QApplication::processEvents();
      form.close();
    } else {
      rc = app.exec();
    }
  }
  vorn::SetDialogs(nullptr);
  return rc;
}
