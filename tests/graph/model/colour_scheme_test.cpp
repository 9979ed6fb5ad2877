/*
 * ApplyColourScheme fills the process-wide colours that ActiveColours returns, taking the screen
 * slots from the chosen set and the printing slots from the printing set; ApplyLineWidths sets the
 * two widths. TearDown restores the default scheme and one-pixel widths, so graph tests that
 * compare pixel colours are unaffected.
 */
#include "graph/model/colour_scheme.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

class ColourSchemeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ApplyColourScheme(InitialColourSets(), kSchemeDefault);
    ApplyLineWidths(1, 1);
  }
};

TEST_F(ColourSchemeTest, AppliedSchemeDrivesScreenButNeverPrinting) {
  ApplyColourScheme(InitialColourSets(), kSchemeDefault);
  // The reference is read again after later calls, and each read sees the scheme applied last.
  const TActiveColours& a = ActiveColours();
  EXPECT_EQ(RgbFromColour(a.Screen[kSlotBackground]), 0x000080u);
  EXPECT_EQ(RgbFromColour(a.Screen[kSlotGrid]), 0x808080u);
  EXPECT_EQ(RgbFromColour(a.Screen[kSlotMainCurve]), 0x00FFFFu);
  EXPECT_EQ(RgbFromColour(a.Printing[kSlotBackground]), 0xFFFFFFu);
  EXPECT_EQ(RgbFromColour(a.Printing[kSlotGrid]), 0x000000u);

  ColourSets sets = InitialColourSets();
  sets[kSchemeUser2][kSlotBackground] = ColourFromRgb(0x123456);
  ApplyColourScheme(sets, kSchemeUser1);
  // In the initial sets, every used slot of user set 1 is 0.
  for (std::size_t s = 0; s < kUsedColourSlots; ++s) EXPECT_EQ(a.Screen[s], 0u) << s;
  ApplyColourScheme(sets, kSchemeUser2);
  EXPECT_EQ(RgbFromColour(a.Screen[kSlotBackground]), 0x123456u);
  for (std::size_t s = 0; s < kUsedColourSlots; ++s)
    EXPECT_EQ(a.Printing[s], sets[kSchemePrinting][s]) << s;

  // An unknown scheme number leaves the colours unchanged.
  ApplyColourScheme(sets, 99);  // refused
  EXPECT_EQ(RgbFromColour(a.Screen[kSlotBackground]), 0x123456u);
}

TEST_F(ColourSchemeTest, LineWidthsStayWithinOneToThree) {
  // Out-of-range widths are clamped: 0 becomes 1 and 7 becomes 3.
  ApplyLineWidths(0, 7);
  EXPECT_EQ(ActiveColours().ScreenLineWidth, 1);
  EXPECT_EQ(ActiveColours().PrintLineWidth, 3);
  ApplyLineWidths(2, 2);
  EXPECT_EQ(ActiveColours().ScreenLineWidth, 2);
}

}  // namespace
}  // namespace vorn
