/*
 * Builds the initial colour table at compile time from 0xRRGGBB lists, converting each entry to
 * the stored form with red in the low byte. It also supplies the display names of the schemes and
 * the used slots.
 */
#include "files/colour_sets.h"

namespace vorn {

namespace {

constexpr ColourSet MakeSet(const std::array<std::uint32_t, kUsedColourSlots>& rgb) {
  ColourSet set{};
  // Only the 18 used slots are filled; the reserved slots 18 to 25 stay zero from the
  // value-initialised set.
  for (std::size_t i = 0; i < kUsedColourSlots; ++i) set[i] = ColourFromRgb(rgb[i]);
  return set;
}

// Slot order: background, grid, main curve, overlays 1-5, marker, text, large text, bar
// graph, QC upper limit, QC lower limit, QC bad, QC bad text, QC good, QC good text.
constexpr ColourSet kDefaultScheme = MakeSet({
    0x000080,
    0x808080,
    0x00FFFF,
    0xFF0000,
    0xFFFFFF,
    0x008000,
    0xFFFF00,
    0x800080,
    0xFFFF00,
    0xFFFFFF,
    0xFFFF00,
    0x008080,
    0xFFFF00,
    0x00FF00,
    0xFF0000,
    0x000000,
    0x00FF00,
    0x000000,
});
constexpr ColourSet kPrintingScheme = MakeSet({
    0xFFFFFF,
    0x000000,
    0x000000,
    0xFF0000,
    0x0000FF,
    0x008000,
    0xFFFF00,
    0x800080,
    0x808080,
    0x000000,
    0x000000,
    0x008080,
    0xFF0000,
    0x0000FF,
    0xFF0000,
    0x000000,
    0x00FF00,
    0x000000,
});

// Schemes follow the ColourScheme order. The factory copy at index 6 repeats the printing scheme,
// and the four user schemes are value-initialised sets.
constexpr ColourSets kInitial = {
    kDefaultScheme, kPrintingScheme, ColourSet{},     ColourSet{},
    ColourSet{},    ColourSet{},     kPrintingScheme,
};

constexpr const char* kSchemeNames[] = {"Default", "Printing", "User1", "User2", "User3", "User4"};
constexpr const char* kSlotNames[kUsedColourSlots] = {
    "Background",     "Grid",           "Main Curve", "Overlay 1",   "Overlay 2",  "Overlay 3",
    "Overlay 4",      "Overlay 5",      "Marker",     "Text",        "Large Text", "Bar graph",
    "QC upper limit", "QC lower limit", "QC bad",     "QC bad text", "QC good",    "QC good text",
};

}  // namespace

const ColourSets& InitialColourSets() {
  return kInitial;
}

const char* ColourSchemeName(std::size_t scheme) {
  // Names exist for six schemes only, so the hidden factory scheme 6 and any index past it give an
  // empty string.
  return scheme < std::size(kSchemeNames) ? kSchemeNames[scheme] : "";
}

const char* ColourSlotName(std::size_t slot) {
  return slot < kUsedColourSlots ? kSlotNames[slot] : "";
}

}  // namespace vorn
