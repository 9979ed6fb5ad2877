#pragma once
// The colours and line widths the graphs draw with, taken from the colour-scheme table:
// the screen colours follow the applied scheme, pages always use "Printing".

#include <array>
#include <cstdint>

#include "files/colour_sets.h"

namespace vorn {

struct TActiveColours {
  ColourSet Screen{};
  std::array<std::uint32_t, kUsedColourSlots> Printing{};
  int ScreenLineWidth = 1;
  int PrintLineWidth = 1;
};

// Process-wide; starts with the initial "Default" and "Printing" colours and width 1.
const TActiveColours& ActiveColours();

// The screen colours become those of `scheme`, the printing colours the first 18 slots of
// "Printing". An index outside the table leaves the colours unchanged.
void ApplyColourScheme(const ColourSets& sets, std::size_t scheme);
// Widths are kept within 1..3 pixels.
void ApplyLineWidths(int screen, int print);

}  // namespace vorn
