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

// The arrow keys go to the active window. Up and Down (a curve move) are consumed where
// they are first seen, so they reach the window once and never travel on to the focused
// control's parents. Left and Right go on to the focused control as well; the window takes
// them as they reach that control, not again from its parents on the way up.
bool KeyRouter::ArrowKey(QObject* watched, int key) {
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  if (!vertical && key != Qt::Key_Left && key != Qt::Key_Right) return false;
  // Only keys typed into the main window; dialogs keep their own arrow keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != main_ || QApplication::activeModalWidget()) return false;
  MeasurementWindow* w = active_();
  if (!w) return false;
  if (!vertical) {
    const QWidget* focused = QApplication::focusWidget();
    if (widget != (focused ? focused : main_)) return false;
  }
  w->ArrowKey(key);
  return vertical;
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
      return ArrowKey(watched, key->key());
    }
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) shift_held_ = false;
      return false;
    default:
      return false;
  }
}

}  // namespace vorn
