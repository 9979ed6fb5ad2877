#include "ui/open_windows.h"

#include <QApplication>
#include <QWidget>

#include "ui/technique_window.h"

namespace vorn {

MeasurementWindow* OpenMeasurementWindow(Technique t) {
  if (!qApp) return nullptr;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* m = qobject_cast<MeasurementWindow*>(w);
    // A closed window may wait for its deletion a while; it is no longer open.
    if (m && m->Kind() == t && m->isVisible()) return m;
  }
  return nullptr;
}

}  // namespace vorn
