/*
 * Shared behaviour of measurement windows: finding controls by object name, ending a running loop
 * on user input, finding a technique's open window, the common window setup, and forwarders to the
 * main window. Each forwarder tests MainFrame() first, so with no main window it does nothing or
 * reads false.
 */
#include "ui/technique_window.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "files/window_messages.h"

namespace vorn {

QToolButton* MeasurementWindow::Button(const QString& name) const {
  return findChild<QToolButton*>(name);
}

QComboBox* MeasurementWindow::Combo(const QString& name) const {
  return findChild<QComboBox*>(name);
}

void MeasurementWindow::UserInput(QObject* target) {
  if (!IsMeasuring()) return;
  // Walks from target up through its parents, so input on any widget inside the loop control
  // leaves the loop running. Once that control is destroyed the QPointer reads null, and then
  // every input stops the loop.
  for (QObject* o = target; o; o = o->parent()) {
    if (loop_control_ && o == loop_control_) return;
  }
  StopLoop();
}

MeasurementWindow* FindMeasurementWindow(Technique t) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Each top-level widget is tested itself and then through its descendants, so an embedded
    // window is found too; the first match in topLevelWidgets() order wins.
    if (auto* w = qobject_cast<MeasurementWindow*>(top); w && w->Kind() == t) return w;
    for (MeasurementWindow* w : top->findChildren<MeasurementWindow*>())
      if (w->Kind() == t) return w;
  }
  return nullptr;
}

QVBoxLayout* PrepareTechniqueWindow(QWidget* window, const QString& name) {
  window->setObjectName(name);
  // The widget is deleted when closed, so a plain pointer to it held elsewhere no longer points to
  // a live window after that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setMinimumSize(640, 300);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

void MainRefreshLevels() {
  if (MainFrame()) MainFrame()->RefreshLevels();
}

void MainHardwareUsed() {
  if (MainFrame()) MainFrame()->HardwareUsed();
}

void MainEnableBoxWatch(bool on) {
  if (MainFrame()) MainFrame()->EnableBoxWatch(on);
}

void MainRefreshMenu() {
  if (MainFrame()) MainFrame()->RefreshMenu();
}

void ShowMainProgress(int percent, const std::string& title) {
  if (MainFrame()) MainFrame()->ShowProgress(percent, title);
}

bool MainPromptOnPlay() {
  return MainFrame() && MainFrame()->PromptOnPlay();
}

bool MainAutoscaleOn() {
  return MainFrame() && MainFrame()->AutoscaleOn();
}

bool MainAutorangeOn() {
  return MainFrame() && MainFrame()->AutorangeOn();
}

}  // namespace vorn
