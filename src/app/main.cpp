// vorn: the window program. One instance per user and data root; a later start hands its
// file to the running one and ends.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/help_form.h"
#include "app/hw_controls_form.h"
#include "app/main_form.h"
#include "app/mls_view_option.h"
#include "app/qt_dialogs.h"
#include "app/sine_view_option.h"
#include "app/single_instance.h"
#include "app/splash_form.h"
#include "app/techniques.h"
#include "files/data_root.h"
#include "files/record_io.h"
#include "ui/technique_window.h"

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
    vorn::TMainForm form({options.backend, options.dut, !(pace && std::string(pace) == "0")});
    dialogs.SetParent(&form);
    QObject::connect(&instance, &vorn::SingleInstance::RestoreRequested, &form,
                     &vorn::TMainForm::RestoreInstance);
    QObject::connect(&instance, &vorn::SingleInstance::OpenAutoFileRequested, &form,
                     &vorn::TMainForm::OpenAutoFile);
    if (options.file) form.SetPendingFile(*options.file);
    form.show();
    splash.reset();
    if (!options.screenshot.empty()) {
      QApplication::processEvents();
      if (!options.view.empty()) {
        vorn::MeasurementWindow* active = form.ActiveMeasurement();
        if (!vorn::ShowMlsView(form, options.view) && !vorn::ShowSinView(form, options.view) &&
            !(active && active->ShowView(options.view))) {
          std::fprintf(stderr, "vorn: no window to show the view %s in\n", options.view.c_str());
          rc = 1;
        }
      }
      // What the file or the view changed is laid out before the picture is taken.
      QApplication::processEvents();
      QWidget* shown = &form;
      if (options.window == "hardware") {
        form.Action("external_hardware")->trigger();
        QApplication::processEvents();
        shown = form.findChild<vorn::THWControlsForm*>("THWControlsForm");
      } else if (options.window == vorn::kSinToolsWindow) {
        shown = vorn::ShowSinToolsPicture(form);
        QApplication::processEvents();
      }
      if (!shown || !shown->grab().save(QString::fromStdString(options.screenshot))) {
        std::fprintf(stderr, "vorn: cannot write %s\n", options.screenshot.c_str());
        rc = 1;
      }
      form.close();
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
