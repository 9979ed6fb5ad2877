#pragma once
// A graph of a technique window: made inside its holder, named for tests and saved state,
// given its margins, and reporting the user's range, scale and marker changes to the
// window.

#include <QString>

#include "graph/audio_frame.h"

namespace vorn {

struct GraphMargins {
  int left = 5, right = 5, top = 5, bottom = 5;
};

template <typename Graph, typename Window>
Graph* MakeTechniqueGraph(QWidget* holder, const QString& name, GraphMargins m, Window* window,
                          void (Window::*on_message)(int message, int wparam)) {
  auto* g = new Graph(holder);
  g->setObjectName(name);
  g->SetMargins(m.left, m.right, m.top, m.bottom);
  QObject::connect(g, &TAudioFrame::GraphMessage, window, on_message);
  return g;
}

}  // namespace vorn
