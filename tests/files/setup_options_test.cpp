/*
 * Tests the options dialog helpers: how a stored colour preselects the colour dialog, the Default
 * button for each scheme, the company name with its fallback to the account's full name, and the
 * texts of the hardware tab.
 */
#include "files/setup_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vorn {
namespace {

TEST(SetupOptions, ColourDialogPreset) {
  struct Case {
    std::uint32_t rgb;
    bool as_current;
    const char* custom;
  };
  // The first four colours are taken as the dialog's current choice. The others become a custom
  // entry with hex digits in blue, green, red order, so 0x123456 gives 563412.
  const Case cases[] = {
      {0x000000, true, ""},
      {0xFFFFFF, true, ""},
      {0x000080, true, ""},
      {0x40C0FF, true, ""},
      {0x123456, false, "ColorA=563412"},  // blue, green, red
      {0x0040C1, false, "ColorA=C14000"},
      {0x800001, false, "ColorA=010080"},
  };
  for (const Case& c : cases) {
    const ColourDialogPreset p = ColourDialogPresetFor(ColourFromRgb(c.rgb));
    EXPECT_EQ(p.as_current, c.as_current) << std::hex << c.rgb;
    EXPECT_EQ(p.custom_entry, c.custom) << std::hex << c.rgb;
  }
}

TEST(SetupOptions, DefaultButton) {
  ColourSets sets = InitialColourSets();
  sets[kSchemePrinting][kSlotBackground] = ColourFromRgb(0x123456);
  sets[kSchemePrinting][kSlotGrid] = ColourFromRgb(0xFF0000);
  // For the printing scheme the Default button restores its initial colours, and for a user scheme
  // it copies the default scheme. Restoring the untouched default scheme changes nothing.
  RestoreSchemeDefaults(sets, kSchemePrinting);
  EXPECT_EQ(RgbFromColour(sets[kSchemePrinting][kSlotBackground]), 0xFFFFFFu);
  EXPECT_EQ(RgbFromColour(sets[kSchemePrinting][kSlotGrid]), 0x000000u);
  EXPECT_EQ(sets, InitialColourSets());

  sets[kSchemeUser2][kSlotText] = ColourFromRgb(0x101010);
  RestoreSchemeDefaults(sets, kSchemeUser2);
  EXPECT_EQ(sets[kSchemeUser2], sets[kSchemeDefault]);
  EXPECT_EQ(RgbFromColour(sets[kSchemeUser2][kSlotBackground]), 0x000080u);
  EXPECT_EQ(sets[kSchemeUser1], InitialColourSets()[kSchemeUser1]);  // others stay

  const ColourSets before = sets;
  RestoreSchemeDefaults(sets, kSchemeDefault);
  EXPECT_EQ(sets, before);
}

// The account's comment field as /etc/passwd has it.
std::string GecosFromPasswd() {
  // Finds the line whose third field is the current uid and returns its fifth field up to the
  // first comma, or an empty string when no line matches.
  std::ifstream in("/etc/passwd");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, ':');) f.push_back(part);
    if (f.size() >= 5 && f[2] == std::to_string(::getuid())) return f[4].substr(0, f[4].find(','));
  }
  return {};
}

TEST(SetupOptions, CompanyNameStoredElseTheLoginsFullName) {
  GeneralSettings g;
  g.CompanyName = "Acme Audio";
  EXPECT_EQ(OptionsCompanyName(g), "Acme Audio");
  g.CompanyName.clear();
  EXPECT_EQ(OptionsCompanyName(g), GecosFromPasswd());
  // OptionsCompanyName also writes the fallback name into g.CompanyName rather than only returning
  // it.
  EXPECT_EQ(g.CompanyName, GecosFromPasswd());
}

TEST(SetupOptions, HardwareTabTexts) {
  EXPECT_EQ(AudioDeviceLine("VORN KT3906", 0), "VORN KT3906");
  EXPECT_EQ(AudioDeviceLine("VORN KT3906", 16), "VORN KT3906");
  // Code 17 adds NOT PRESENT to the name, while 0 and 16 leave it unchanged.
  EXPECT_EQ(AudioDeviceLine("VORN KT3906", 17), "VORN KT3906 NOT PRESENT");
  EXPECT_EQ(AudioDeviceLine("hw:CARD=PCH", 1), "hw:CARD=PCH NOT PRESENT");
  EXPECT_EQ(HardwareNotPresentText(3), "Hardware is not present!\r\nError Code: 3");
  EXPECT_EQ(SerialPortName(0), "COM1");
  // Port indexes start at zero, so index 3 names COM4.
  EXPECT_EQ(SerialPortName(3), "COM4");
}

}  // namespace
}  // namespace vorn
