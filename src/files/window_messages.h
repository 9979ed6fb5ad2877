#pragma once
// How the main window and the measurement windows talk to each other. The messages keep
// their historic numbers so that every window agrees on them; they are delivered as typed
// calls through the two small interfaces below, so neither side needs the other's class.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum WindowMessage : int {
  WM_GRAPH_POINTS = 1129,       // graph: point entry finished
  WM_LEVELS_REFRESH = 1134,     // redraw the level and generator indicators
  WM_COMPACT_ON = 1135,         // measurement window: hide extra panels, disable controls
  WM_COMPACT_OFF = 1136,        // measurement window: leave compact mode
  WM_HW_CHANGED = 1137,         // another window used the hardware; re-apply settings
  WM_TIMER_ENABLE = 1138,       // wParam 0 stops the box watch, 1 restarts it
  WM_RESTORE_INSTANCE = 1140,   // second instance: restore the running one
  WM_OPEN_AUTOFILE = 1141,      // second instance: open the file named in TEMP/AutoFile.txt
  WM_WINDOW_COMMAND = 1142,     // main window -> active measurement window, see WindowCommand
  WM_MENU_REFRESH = 1143,       // rebuild the Analysis menu for the active window
  WM_GRAPH_XRANGE = 1144,       // graph: x range changed by zoom
  WM_GRAPH_SCALE = 1145,        // graph: Y-scale step (wParam 0 up, 1 down, 2 expand, 3 compress)
  WM_GRAPH_WINDOW = 1146,       // time graph: window start or stop moved
  WM_TURNTABLE_STEP = 1147,     // hardware controls window: one linked measurement pass done
  WM_AUTOSCALE_CHANGED = 1150,  // the main window's Autoscale switch changed
};

// Command codes carried by WM_WINDOW_COMMAND.
enum WindowCommand : int {
  kCmdOpen = 1,           // Text1 = path
  kCmdSave = 2,           // Text1 = path
  kCmdNotes = 3,          // Text1 = notes text
  kCmdExportText = 4,     // Text1 = path, Choice = item, SubChoice = point-count index
  kCmdExportPicture = 5,  // Text1/Text2 = paths, Choice = format, Flag = black and white
  kCmdPrint = 6,          // Text1 = "1", Text2 = "2" for the graphs to print
  kCmdColors = 7,         // re-read colours and line widths
  kCmdArrowKey = 8,       // Choice = key code 37 left, 38 up, 39 right, 40 down
  kCmdImportCurve = 10,   // Text1 = path of a text curve
};

// Virtual key codes of the arrow keys as carried in Choice.
enum ArrowKeyCode : int { kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };

// The record that goes with WM_WINDOW_COMMAND. Text fields hold at most 255 characters
// (a longer text is cut by SetText); a receiving window copies the record before acting.
struct TWindowCommand {
  static constexpr std::size_t kTextCapacity = 255;
  std::string Text1;
  std::string Text2;
  std::int32_t Choice = 0;
  std::int32_t SubChoice = 0;
  std::uint8_t Flag = 0;

  static void SetText(std::string& field, std::string_view text) {
    field.assign(text.substr(0, kTextCapacity));
  }
};

// The techniques, one measurement window each (the help window has no technique).
enum class Technique { Mls, Waterfall, Fft, Sinusoidal, MultiMeter, ThieleSmall };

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

// Implemented by every measurement window.
class MeasurementWindow {
 public:
  virtual ~MeasurementWindow() = default;
  virtual Technique Kind() const = 0;
  // Delivers a message of the table above; `cmd` is set for WM_WINDOW_COMMAND only.
  virtual void HandleMessage(int message, int wparam, const TWindowCommand* cmd) = 0;
  // The commands of the Analysis submenu in their current state.
  virtual std::vector<AnalysisCommand> AnalysisCommands() = 0;
  virtual bool HoldsMeasurement() const = 0;
  virtual bool IsMeasuring() const = 0;
  // True when the window's data are impedance (Save As then offers the impedance format).
  virtual bool ImpedanceMode() const { return false; }
  // The window's own calibration procedure, run by the main window's Calibration command
  // after the user agreed; windows without one do nothing.
  virtual void RunCalibration() {}
};

// Implemented by the main window; reached through MainFrame().
class MainFrameLink {
 public:
  virtual ~MainFrameLink() = default;
  // Sends one of WM_LEVELS_REFRESH, WM_HW_CHANGED, WM_TIMER_ENABLE, WM_MENU_REFRESH.
  virtual void SendToMain(int message, int wparam = 0) = 0;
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
