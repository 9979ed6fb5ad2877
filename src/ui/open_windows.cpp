#include "ui/open_windows.h"

#include <QApplication>
#include <QWidget>

#include "ui/technique_window.h"

namespace vorn {

MeasurementWindow* OpenMeasurementWindow(Technique t) {
  if (!qApp) return nullptr;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* m = qobject_cast<MeasurementWindow*>(w);
    if (m && m->Kind() == t) return m;
  }
  return nullptr;
}

}  // namespace vorn
