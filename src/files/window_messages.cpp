/*
 * Holds the process-wide main-window link; until it is set, MainFrame() returns nullptr.
 */
#include "files/window_messages.h"

namespace vorn {

namespace {
MainFrameLink* g_frame = nullptr;
}

MainFrameLink* MainFrame() {
  return g_frame;
}

void SetMainFrame(MainFrameLink* frame) {
  g_frame = frame;
}

}  // namespace vorn
