/*
 * Window-free helpers for the options dialog: colour dialog presets, scheme resets, a company name
 * taken from the login account, and the texts of the hardware tab.
 */
#include "files/setup_options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

namespace vorn {

namespace {

bool IsDialogStep(std::uint32_t component) {
  return component == 0x00 || component == 0x40 || component == 0x80 || component == 0xC0 ||
         component == 0xFF;
}

}  // namespace

ColourDialogPreset ColourDialogPresetFor(std::uint32_t colour) {
  ColourDialogPreset p;
  // For 0x0080FF40 the components are 40, FF and 80, all dialog steps, so the colour opens as
  // current.
  p.as_current = IsDialogStep(colour & 0xFF) && IsDialogStep((colour >> 8) & 0xFF) &&
                 IsDialogStep((colour >> 16) & 0xFF);
  if (!p.as_current) {
    char hex[8];
    // The 24-bit mask limits the output to six digits plus the terminator, which fits hex[8];
    // 0x00123456 gives ColorA=123456.
    std::snprintf(hex, sizeof hex, "%06X", colour & 0xFFFFFFu);
    p.custom_entry = std::string("ColorA=") + hex;
  }
  return p;
}

void RestoreSchemeDefaults(ColourSets& sets, std::size_t scheme) {
  // The factory printing slot and any index above it are never overwritten here.
  if (scheme >= kSchemeFactoryPrinting) return;
  if (scheme == kSchemePrinting) {
    sets[kSchemePrinting] = sets[kSchemeFactoryPrinting];
  } else {
    sets[scheme] = sets[kSchemeDefault];
  }
}

std::string LoginFullName() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw || !pw->pw_gecos) return {};
  std::string gecos = pw->pw_gecos;
  // Without a comma, find returns npos and the whole comment field is kept.
  return gecos.substr(0, gecos.find(','));
}

std::string OptionsCompanyName(GeneralSettings& g) {
  // The name is cut to 255 characters to fit the stored company name field.
  if (g.CompanyName.empty()) g.CompanyName = LoginFullName().substr(0, 255);
  return g.CompanyName;
}

std::string AudioDeviceLine(const std::string& device_name, int hardware_error_code) {
  return device_name + ((hardware_error_code & 1) ? " NOT PRESENT" : "");
}

std::string HardwareNotPresentText(int code) {
  return "Hardware is not present!\r\nError Code: " + std::to_string(code);
}

std::string SerialPortName(int index) {
  return "COM" + std::to_string(index + 1);
}

}  // namespace vorn
