#pragma once
// The rules of the options window ("VORN Setup") that need no window: how the colour
// dialog is preset for a colour, what the "Default" button does to a scheme, where the
// company name comes from, and the texts of the hardware tab.

#include <cstdint>
#include <string>

#include "files/colour_sets.h"
#include "files/setup_file.h"

namespace vorn {

// How the colour dialog opens for a colour value (0x00BBGGRR): a colour whose three
// components are each one of 00, 40, 80, C0, FF is the dialog's current colour; any other
// becomes the single custom colour "ColorA=" + six hexadecimal digits (blue, green, red).
struct ColourDialogPreset {
  bool as_current = false;
  std::string custom_entry;  // empty when as_current
};
ColourDialogPreset ColourDialogPresetFor(std::uint32_t colour);

// "Default" button: "Printing" gets its factory copy back; any other scheme becomes a copy
// of "Default" (which leaves "Default" itself as it is).
void RestoreSchemeDefaults(ColourSets& sets, std::size_t scheme);

// The full name of the user the program runs as (the first field of the account's
// comment), or empty when there is none.
std::string LoginFullName();

// The company name the options window shows: the stored one when not empty; otherwise the
// login's full name, which is then stored.
std::string OptionsCompanyName(GeneralSettings& g);

// The line of the audio-device box: the board's device name, with " NOT PRESENT" when the
// device was missing at the last hardware probe (bit 1 of its error code).
std::string AudioDeviceLine(const std::string& device_name, int hardware_error_code);

// The message after a port change whose probe failed.
std::string HardwareNotPresentText(int code);

// "COM1" ... "COM4" for index 0 ... 3.
std::string SerialPortName(int index);

}  // namespace vorn
