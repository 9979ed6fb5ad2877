#include "app/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPdfPageRenderer>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/app_options.h"
#include "app/help_form.h"
#include "app/hw_controls_form.h"
#include "app/main_form.h"
#include "app/mls_view_option.h"
#include "app/sine_view_option.h"
#include "ui/technique_window.h"

namespace vorn {
namespace {

// A window of the main window, opened by its menu command. A modal dialog (no `find`) is
// taken from inside its own event loop, on its tab named `tab` when one is named, and
// dismissed (Cancel); another window is found once it has opened.
struct ShotWindow {
  const char* name;
  const char* action;
  QWidget* (*find)(TMainForm& form);
  const char* tab = nullptr;
};
constexpr ShotWindow kShotWindows[] = {
    {"hardware", "external_hardware",
     [](TMainForm& form) -> QWidget* {
       return form.findChild<THWControlsForm*>("THWControlsForm");
     }},
    {"options", "setup", nullptr},
    // The Hardware tab with the serial port, the audio device and the audio interface.
    {"options-hardware", "setup", nullptr, "Hardware"},
    // Export Data of the window the file opened in.
    {"export-data", "export_data", nullptr},
    // The manual's first page, in its sub-window with the caption.
    {"help", "contents",
     [](TMainForm& form) -> QWidget* {
       THelpForm* help = form.HelpWindow();
       return help ? help->parentWidget() : nullptr;
     }},
    {"about", "about", nullptr},
    // The processing tools of the window the file opened in, from its Analysis menu.
    {"processing-tools", "Processing Tools", nullptr},
};

// A command of the main window, or one of the active window's Analysis menu.
QAction* CommandAction(TMainForm& form, const char* name) {
  if (QAction* a = form.Action(name)) return a;
  return form.findChild<QAction*>(QStringLiteral("cmd_") + name);
}

const ShotWindow* FindShotWindow(const std::string& name) {
  for (const ShotWindow& w : kShotWindows) {
    if (name == w.name) return &w;
  }
  return nullptr;
}

// The PDF view draws the manual's pages on a thread of its own: the picture waits for the
// first page drawn (ten seconds at most).
void WaitForPdfPage(QWidget* shown) {
  auto* renderer = shown ? shown->findChild<QPdfPageRenderer*>() : nullptr;
  if (!renderer) return;
  QEventLoop loop;
  QObject::connect(renderer, &QPdfPageRenderer::pageRendered, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
}

// Brings the dialog's tab of that name to the front and lays it out.
void ShowTab(QDialog& dialog, const char* tab) {
  for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == QLatin1String(tab)) tabs->setCurrentIndex(i);
    }
  }
  QApplication::processEvents();
}

bool Save(QWidget* shown, const std::string& path) {
  return shown && shown->grab().save(QString::fromStdString(path));
}

}  // namespace

bool IsScreenshotWindowName(const std::string& name) {
  return FindShotWindow(name) != nullptr;
}

int TakeScreenshot(TMainForm& form, const AppOptions& options) {
  int rc = 0;
  QApplication::processEvents();
  if (!options.view.empty()) {
    MeasurementWindow* active = form.ActiveMeasurement();
    if (!ShowMlsView(form, options.view) && !ShowSinView(form, options.view) &&
        !(active && active->ShowView(options.view))) {
      std::fprintf(stderr, "vorn: no window to show the view %s in\n", options.view.c_str());
      rc = 1;
    }
  }
  // What the file or the view changed is laid out before the picture is taken.
  QApplication::processEvents();
  bool saved = false;
  if (const ShotWindow* w = FindShotWindow(options.window)) {
    if (!w->find) {
      QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && w->tab) ShowTab(*dialog, w->tab);
        saved = Save(dialog, options.screenshot);
        if (dialog) dialog->reject();
      });
      if (QAction* a = CommandAction(form, w->action)) a->trigger();
    } else {
      CommandAction(form, w->action)->trigger();
      QWidget* shown = w->find(form);
      WaitForPdfPage(shown);
      // Pages and panels the window draws after it opens are in the picture.
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      saved = Save(shown, options.screenshot);
    }
  } else {
    saved = Save(&form, options.screenshot);
  }
  if (!saved) {
    std::fprintf(stderr, "vorn: cannot write %s\n", options.screenshot.c_str());
    rc = 1;
  }
  form.close();
  return rc;
}

}  // namespace vorn
