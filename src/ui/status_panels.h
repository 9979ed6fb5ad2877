#pragma once
// The status bar along the bottom of a technique window: the file-name panel on the left,
// an information panel of the technique taking the rest of the width, and on the right a
// panel that shows only while the data on show were simulated in the virtual lab.

#include <QString>
#include <cstdint>
#include <string>

class QBoxLayout;
class QLabel;
class QStatusBar;
class QWidget;

namespace vorn {

// Height of the status bar when it comes back from compact mode.
constexpr int kStatusBarHeight = 28;

struct StatusPanels {
  QStatusBar* bar = nullptr;  // object name "StatusBar", no size grip
  QLabel* file = nullptr;     // "StatusFile", at least 220 pixels wide
  QLabel* info = nullptr;     // named by the window, stretches
  QLabel* origin = nullptr;   // "StatusOrigin", hidden unless the data are simulated
  // "StatusCalibration": "LEVELS NOT CALIBRATED" while the audio interface in force has no
  // level calibration (SetLevelsNotice), hidden otherwise.
  QLabel* calibration = nullptr;
};

// A status bar inside `owner` with its two panels; the caller places it in its layout.
StatusPanels MakeStatusPanels(QWidget* owner, const QString& info_name);

// Where a window keeps the bar and its panels.
struct StatusPanelMembers {
  QStatusBar*& bar;
  QLabel*& file;
  QLabel*& info;
  QLabel*& origin;
};
// The status bar at the foot of `layout`, at its standard height, kept in `members`.
void AddStatusPanels(QWidget* owner, QBoxLayout* layout, const QString& info_name,
                     const StatusPanelMembers& members);

// The unit item of a settings panel (unit codes of the curves): the unit's name and three
// blanks; for "dBRel" the name, a blank, its reference level in volts (4 decimals) with
// "V", and two blanks.
QString UnitStatusItem(std::uint8_t unit, float rel_ref_db);

// The file-name panel's text for the file the window's data came from or went to.
void ShowFileName(QLabel* file_panel, const std::string& name);

// The origin panel for data with these notes: "VIRTUAL LAB: simulated", with the device
// under test in its tip, when the notes carry the virtual lab's mark; hidden otherwise.
void ShowDataOrigin(QLabel* origin_panel, const std::string& notes);

// Says on every window's status bar whether absolute levels are calibrated; windows made
// later start with the last state said. `text` explains it in the panel's tip.
void SetLevelsNotice(bool uncalibrated, const QString& text);

// Compact mode hides the bar; back from it, the bar has its standard height.
void ShowStatusBar(QStatusBar* bar, bool shown);

}  // namespace vorn
