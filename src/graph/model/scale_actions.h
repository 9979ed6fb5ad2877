#pragma once
// The four Y-scale actions (move the curve up or down, expand or compress the scale) as
// arithmetic on a scale's limits, shared by both graph controls.

#include "graph/model/curve_record.h"

namespace vorn {

// Numbered as the owner is told about them.
enum ScaleAction : int {
  kMoveCurveUp = 0,
  kMoveCurveDown = 1,
  kExpandScale = 2,
  kCompressScale = 3
};

struct TScaleLimits {
  float Min = 0, Max = 0, Span = 0;
  friend bool operator==(const TScaleLimits&, const TScaleLimits&) = default;
};

// Left scale of the frequency graph: moves by a fifth of the span rounded to a whole unit,
// expands and compresses along the span table; the top stays, except for impedance curves
// whose bottom stays.
void ApplyLeftScaleAction(TScaleLimits& s, ScaleAction a, bool bottom_stays);
// Right scale: moves by an exact fifth, halves or doubles the span; the top stays.
void ApplyRightScaleAction(TScaleLimits& s, ScaleAction a);
// Time graph: moves by a tenth of the visible range; expand and compress make the scale
// symmetric about zero on the 1-2-5 table.
void ApplyTimeScaleAction(TScaleLimits& s, ScaleAction a);

// The curve clipboard shared by every frequency graph of the process.
TCurveRecord& CurveClipboard();

}  // namespace vorn
