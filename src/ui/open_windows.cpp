#include "ui/open_windows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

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

std::vector<MeasurementWindow*> OpenMeasurementWindowsByActivation(
    std::initializer_list<Technique> ts) {
  std::vector<MeasurementWindow*> open;
  for (Technique t : ts)
    if (MeasurementWindow* w = OpenMeasurementWindow(t)) open.push_back(w);
  // How long ago each window was activated: its place from the end of its area's history.
  const auto age = [](MeasurementWindow* w) -> long long {
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return -1;
    const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    const auto i = history.indexOf(sub);
    return i < 0 ? -1 : static_cast<long long>(history.size() - i);
  };
  std::stable_sort(open.begin(), open.end(), [&](MeasurementWindow* a, MeasurementWindow* b) {
    const long long x = age(a), y = age(b);
    if ((x < 0) != (y < 0)) return y < 0;  // windows with a history first
    return x < y;
  });
  return open;
}

}  // namespace vorn
