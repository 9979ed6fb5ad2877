/*
 * Keeps one process-wide set of active colours and line widths, built on first access from the
 * initial colour sets. Apply functions overwrite it in place, and readers get a const reference.
 */
#include "graph/model/colour_scheme.h"

#include <algorithm>

namespace vorn {

namespace {

TActiveColours MakeInitial() {
  TActiveColours c;
  const ColourSets& sets = InitialColourSets();
  c.Screen = sets[kSchemeDefault];
  // Only the first kUsedColourSlots slots of the printing scheme are copied.
  std::copy_n(sets[kSchemePrinting].begin(), kUsedColourSlots, c.Printing.begin());
  return c;
}

TActiveColours& Active() {
  static TActiveColours active = MakeInitial();
  return active;
}

}  // namespace

const TActiveColours& ActiveColours() {
  return Active();
}

void ApplyColourScheme(const ColourSets& sets, std::size_t scheme) {
  if (scheme >= kColourSchemeCount) return;
  TActiveColours& a = Active();
  a.Screen = sets[scheme];
  std::copy_n(sets[kSchemePrinting].begin(), kUsedColourSlots, a.Printing.begin());
}

void ApplyLineWidths(int screen, int print) {
  TActiveColours& a = Active();
  // Out-of-range widths are pinned, for example 0 becomes 1 and 5 becomes 3.
  a.ScreenLineWidth = std::clamp(screen, 1, 3);
  a.PrintLineWidth = std::clamp(print, 1, 3);
}

}  // namespace vorn
