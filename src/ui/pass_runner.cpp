/*
 * Drives passes from a QTimer owned by the runner. Each timeout runs one pass, and a pass that
 * answers false stops the timer.
 */
#include "ui/pass_runner.h"

#include <QTimer>

namespace vorn {

PassRunner::PassRunner(QObject* parent, std::function<bool()> pass)
    : QObject(parent), timer_(new QTimer(this)), pass_(std::move(pass)) {
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &PassRunner::Tick);
}

void PassRunner::SetInterval(int ms) {
  timer_->setInterval(ms);
}

void PassRunner::Start() {
  timer_->start();
}

void PassRunner::Stop() {
  timer_->stop();
}

bool PassRunner::Running() const {
  return timer_->isActive();
}

void PassRunner::Tick() {
  // Skips a nested timeout while a pass's modal box runs the event loop.
  if (in_pass_) return;
  in_pass_ = true;
  const bool more = pass_();
  in_pass_ = false;
  if (!more) timer_->stop();
}

}  // namespace vorn
