#pragma once
// The table of colour schemes that every graph, the meters' bar graph and printed pages take
// their colours from: 7 schemes of 26 colours, each a 32-bit colour value with red in the
// low byte (0x00BBGGRR). Kept in the general setup file and edited in the options window.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

inline constexpr std::size_t kColourSchemeCount = 7;
inline constexpr std::size_t kColourSlotCount = 26;
// Slots 18 to 25 are reserved.
inline constexpr std::size_t kUsedColourSlots = 18;

enum ColourScheme : std::size_t {
  kSchemeDefault = 0,  // not editable
  kSchemePrinting = 1,
  kSchemeUser1 = 2,
  kSchemeUser2 = 3,
  kSchemeUser3 = 4,
  kSchemeUser4 = 5,
  kSchemeFactoryPrinting = 6,  // hidden copy of "Printing" that its "Default" button restores
};

enum ColourSlot : std::size_t {
  kSlotBackground = 0,
  kSlotGrid,
  kSlotMainCurve,
  kSlotOverlay1,
  kSlotOverlay2,
  kSlotOverlay3,
  kSlotOverlay4,
  kSlotOverlay5,
  kSlotMarker,
  kSlotText,
  kSlotLargeText,
  kSlotBarGraph,
  kSlotQcUpperLimit,
  kSlotQcLowerLimit,
  kSlotQcBad,
  kSlotQcBadText,
  kSlotQcGood,
  kSlotQcGoodText,
};

using ColourSet = std::array<std::uint32_t, kColourSlotCount>;
using ColourSets = std::array<ColourSet, kColourSchemeCount>;
static_assert(sizeof(ColourSets) == 728);

// The stored colour value of an RGB triple written as 0xRRGGBB.
constexpr std::uint32_t ColourFromRgb(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}
// Back to 0xRRGGBB.
constexpr std::uint32_t RgbFromColour(std::uint32_t colour) {
  return ColourFromRgb(colour & 0xFFFFFFu);
}

// The colours before any setup file exists: "Default" (navy background, gray grid, aqua
// main curve), "Printing" and its factory copy (white background, black grid, text and
// main curve), and the four user schemes all black.
const ColourSets& InitialColourSets();

// "Default", "Printing", "User1" ... "User4" (the six schemes the options window offers).
const char* ColourSchemeName(std::size_t scheme);
// "Background", "Grid", "Main Curve", "Overlay 1" ... "QC good text" for slots 0 to 17.
const char* ColourSlotName(std::size_t slot);

}  // namespace vorn
