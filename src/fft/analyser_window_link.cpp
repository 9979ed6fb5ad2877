/*
 * Keeps the analyser window's open state in a file-level flag and passes each change to the one
 * registered listener. The flag is set before the listener runs.
 */
#include "fft/analyser_window_link.h"

namespace vorn {
namespace {

bool g_open = false;

std::function<void(bool)>& Listener() {
  static std::function<void(bool)> listener;
  return listener;
}

void Tell(bool open) {
  g_open = open;
  // A copy: the listener may replace itself.
  if (auto l = Listener()) l(open);
}

}  // namespace

void AnalyserWindowOpened() {
  Tell(true);
}

void AnalyserWindowClosed() {
  Tell(false);
}

bool AnalyserWindowOpen() {
  return g_open;
}

void SetAnalyserWindowListener(std::function<void(bool open)> listener) {
  Listener() = std::move(listener);
}

}  // namespace vorn
