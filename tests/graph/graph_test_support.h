#pragma once
// One QApplication for the graph widget tests, and helpers that drive a graph the way a
// user does.

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>
#include <vector>

#include "graph/audio_frame.h"
#include "graph/model/curve_record.h"

namespace vorn::test {

inline void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_graph";
  static char* argv[] = {name, nullptr};
  // Headless unless told otherwise, however the test was started.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Inherit first, so the application exists before any widget member is built.
struct WithApp {
  WithApp() { EnsureApp(); }
};

// A shown log curve from 20 Hz to 20 kHz with every point at `level`.
inline TCurveRecord Flat(float level) {
  TCurveRecord r;
  r.FirstX = 20;
  r.LastX = 20000;
  r.Shown = 1;
  r.Points.fill(level);
  return r;
}

// Records every notification a graph sends to its owner.
struct MessageLog {
  std::vector<std::pair<int, int>> messages;
  void Attach(TAudioFrame& g) {
    QObject::connect(&g, &TAudioFrame::GraphMessage,
                     [this](int m, int w) { messages.emplace_back(m, w); });
  }
};

inline void SendMouse(QWidget& w, QEvent::Type type, QPoint pos,
                      Qt::MouseButtons buttons = Qt::LeftButton) {
  const QPointF local(pos);
  QMouseEvent e(type, local, w.mapToGlobal(local),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

inline void Drag(QWidget& w, QPoint from, QPoint to) {
  SendMouse(w, QEvent::MouseButtonPress, from);
  SendMouse(w, QEvent::MouseMove, to);
  SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

inline void SendWheel(QWidget& w, int delta, Qt::KeyboardModifiers mods) {
  const QPointF pos(w.width() / 2.0, w.height() / 2.0);
  QWheelEvent e(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &e);
}

}  // namespace vorn::test
