#include "app/key_router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include "ui/technique_window.h"

namespace vorn {

KeyRouter::KeyRouter(QMainWindow* main, std::function<MeasurementWindow*()> active)
    : QObject(main), main_(main), active_(std::move(active)) {}

void KeyRouter::UserInput(QObject* watched) {
  MeasurementWindow* w = active_();
  if (!w || !w->IsMeasuring() || QApplication::activeModalWidget()) return;
  QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !frame->isAncestorOf(widget)) return;
  w->UserInput(watched);
}

// Up and Down move the active window's main curve. They are consumed where they are first
// seen, so they reach the window once and never travel on to the focused control's parents.
bool KeyRouter::CurveKey(QObject* watched, int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // Only keys typed into the main window; dialogs keep their own arrow keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != main_ || QApplication::activeModalWidget()) return false;
  MeasurementWindow* w = active_();
  if (!w) return false;
  w->MoveCurve(key == Qt::Key_Up);
  return true;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      // A click taken by the graph or the status bar never reaches the window itself.
      UserInput(watched);
      return false;
    case QEvent::ShortcutOverride:
      // A key that ends up as a shortcut or in a toolbar control never reaches the
      // window itself; it still ends a running loop.
      UserInput(watched);
      return false;
    case QEvent::KeyPress: {
      UserInput(watched);
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Shift) {
        shift_held_ = true;
        return false;
      }
      return CurveKey(watched, key->key());
    }
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) shift_held_ = false;
      return false;
    default:
      return false;
  }
}

}  // namespace vorn
