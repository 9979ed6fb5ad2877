#pragma once
// How the measurement windows and their graphs talk to the main window. The messages keep
// their historic numbers so that every window agrees on them; they are delivered as typed
// calls through MainFrameLink below, so no window needs the main window's class. The main
// window reaches the measurement windows through their base class (ui/technique_window.h).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum WindowMessage : int {
  WM_GRAPH_POINTS = 1129,      // graph: point entry finished
  WM_LEVELS_REFRESH = 1134,    // redraw the level and generator indicators
  WM_HW_CHANGED = 1137,        // another window used the hardware; re-apply settings
  WM_TIMER_ENABLE = 1138,      // wParam 0 stops the box watch, 1 restarts it
  WM_RESTORE_INSTANCE = 1140,  // second instance: restore the running one
  WM_OPEN_AUTOFILE = 1141,     // second instance: open the file named in TEMP/AutoFile.txt
  WM_MENU_REFRESH = 1143,      // rebuild the Analysis menu for the active window
  WM_GRAPH_XRANGE = 1144,      // graph: x range changed by zoom
  WM_GRAPH_SCALE = 1145,       // graph: Y-scale step (wParam 0 up, 1 down, 2 expand, 3 compress)
  WM_GRAPH_WINDOW = 1146,      // time graph: window start or stop moved
  WM_TURNTABLE_STEP = 1147,    // hardware controls window: one linked measurement pass done
};

// The notes text of a measurement is kept to this many characters.
inline constexpr std::size_t kNotesCapacity = 255;
inline std::string NotesText(std::string_view text) {
  return std::string(text.substr(0, kNotesCapacity));
}

// The techniques, one measurement window each (the help window has no technique).
enum class Technique { Mls, Waterfall, Fft, Sinusoidal, MultiMeter, ThieleSmall, Sweep };

// One command of a measurement window as the main window's Analysis submenu shows it.
// `key` is the single-letter shortcut ("G") or empty. `run` does what the window's own
// toolbar control does; for a toggle it inverts the control's state first.
struct AnalysisCommand {
  std::string text;
  std::string key;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::function<void()> run;
};

// Implemented by the main window; reached through MainFrame().
class MainFrameLink {
 public:
  virtual ~MainFrameLink() = default;
  // WM_LEVELS_REFRESH: the level and generator indicators show the board again.
  virtual void RefreshLevels() = 0;
  // WM_HW_CHANGED: a window used the hardware; the others re-apply their settings.
  virtual void HardwareUsed() = 0;
  // WM_TIMER_ENABLE: the box watch pauses (false) while a window owns the serial line.
  virtual void EnableBoxWatch(bool on) = 0;
  // WM_MENU_REFRESH: the Analysis menu follows the active window's state.
  virtual void RefreshMenu() = 0;
  // The check mark of the Controls menu item "PromptOnPlay".
  virtual bool PromptOnPlay() const = 0;
  // The "Autoscale" switch: views take automatic scales while it is on.
  virtual bool AutoscaleOn() const = 0;
  // The "Input Gain AutoRange" switch; measurements range automatically while it is on.
  virtual bool AutorangeOn() const = 0;
  virtual void SetAutorangeOn(bool on) = 0;
  // The progress window: a percent above 99 hides it.
  virtual void ShowProgress(int percent, const std::string& title) = 0;
};

// The main window in force, or nullptr (engine tests, vorn-cli). Not owned.
MainFrameLink* MainFrame();
void SetMainFrame(MainFrameLink* frame);

}  // namespace vorn
