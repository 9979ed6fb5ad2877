/*
 * Pairs a PassRunner with the application's override cursor. Start pushes the busy cursor once and
 * End pops it, which keeps the cursor stack balanced.
 */
#include "ui/measurement_run.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "ui/pass_runner.h"

namespace vorn {

MeasurementRun::MeasurementRun(QWidget* window, std::function<bool()> pass, Qt::CursorShape busy)
    : window_(window), passes_(new PassRunner(window, std::move(pass))), busy_(busy) {}

MeasurementRun::~MeasurementRun() {
  if (running_) QApplication::restoreOverrideCursor();
}

void MeasurementRun::Start() {
  // Only the first Start pushes a cursor; a Start while already running just restarts the timer.
  if (!running_) QApplication::setOverrideCursor(busy_);
  running_ = true;
  passes_->Start();
}

bool MeasurementRun::End() {
  passes_->Stop();
  // The timer is stopped even when nothing is marked as running.
  if (!running_) return false;
  running_ = false;
  stop_requested_ = false;
  close_asked_ = false;
  QApplication::restoreOverrideCursor();
  return true;
}

void MeasurementRun::RequestStop() {
  if (running_) stop_requested_ = true;
}

bool MeasurementRun::PostponeClose() {
  // Only a pass under way postpones the close; between passes, the window closes at once.
  if (!running_ || !passes_->InPass()) return false;
  close_asked_ = true;
  return true;
}

void MeasurementRun::CloseWindowLater() {
  QWidget* frame = window_->parentWidget() ? window_->parentWidget() : window_;
  QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

void ShowOverload(QWidget* widget, bool on, QColor colour) {
  QPalette p;
  if (on) p.setColor(QPalette::Window, colour);
  widget->setPalette(p);
  widget->setAutoFillBackground(on);
}

}  // namespace vorn
