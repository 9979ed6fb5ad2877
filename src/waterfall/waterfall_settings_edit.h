#pragma once
// The rules of the "Waterfall Settings" dialog, kept apart from its widgets: it edits the
// edited record and the requested time shift, Cancel restores both records and the shift
// as they were at opening, Default loads the built-in record, the "..." button takes one
// file of a set, and OK checks the fields of the mode in the dialog's order, showing the
// first problem (caption "WARNING") and naming the control that gets the focus.

#include <filesystem>
#include <optional>
#include <string>

#include "waterfall/wtf_settings.h"

namespace vorn {

// The controls a check can send the focus to.
enum class WtfControl { Spectra, Shift, Rise, Root, ZStart, ZStop, ZRef, StartFreq, StopFreq };

// The texts of the dialog's fields when OK is pressed.
struct WtfDialogInput {
  std::uint8_t mode = kWtfCsd;
  std::string spectra = "30";  // "Number Of Spectra"
  std::string shift = "0.00";  // "Time Shift [ms]"
  bool reference = false;
  std::string rise = "0.58";  // "Window Rise Time [ms]"
  std::string z_start, z_stop, z_ref;
  std::string start_freq, stop_freq;
  bool save_settings = false;  // "Save Settings"
};

// "Number Of Spectra" for a typed integer: at least 3, at most 60.
int ClampSpectra(long typed);
// The texts the fields show for the edited record and shift (2 decimals for shift and rise,
// 1 for Z-Start and Z-Stop, none for the frequencies).
WtfDialogInput DialogTexts(const TWtfSettings& edited, double shift);
// What the root field shows: root + " " + middle.
std::string SetRootText(const TWtfSettings& s);

class WtfSettingsEdit {
 public:
  WtfSettingsEdit(TWtfSettings& working, TWtfSettings& edited, double& shift);

  // "Default": the built-in record into the edited one.
  void Default();
  // "Cancel": both records and the shift as at opening.
  void Cancel();
  // "...": takes `file` as one file of a set. False after "Invalid File Name!" when its name
  // is not one of a set. Otherwise the extension, root (with folder) and middle part are
  // stored, the folder becomes the last data folder and, when either frequency text is
  // empty, both get the file's curve limits (no decimals).
  bool ChooseSetFile(const std::filesystem::path& file, std::string& start_freq,
                     std::string& stop_freq);
  // "OK": nothing when the input was taken (then with save_settings the setup file is
  // written), else the control to focus after the message was shown.
  std::optional<WtfControl> Ok(const WtfDialogInput& in);

 private:
  std::optional<WtfControl> OkFileSet(const WtfDialogInput& in);
  std::optional<WtfControl> OkSlices(const WtfDialogInput& in);

  TWtfSettings& working_;
  TWtfSettings& edited_;
  double& shift_;
  TWtfSettings working_at_open_, edited_at_open_;
  double shift_at_open_;
};

}  // namespace vorn
