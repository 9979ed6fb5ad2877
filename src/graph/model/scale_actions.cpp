/*
 * Applies the four Y-scale actions to a scale's Min, Max and Span in place, with one rule set per
 * scale kind, and holds the process-wide curve clipboard. Left and right scales end each action
 * with Min equal to Max minus Span; the time scale recentres on zero whenever its span changes.
 */
#include "graph/model/scale_actions.h"

#include <cmath>

#include "graph/model/scaling.h"

namespace vorn {

void ApplyLeftScaleAction(TScaleLimits& s, ScaleAction a, bool bottom_stays) {
  // The step is a whole unit, e.g. Span 50 gives 10 and Span 25 gives 5.
  const float step = static_cast<float>(RoundToInt(s.Span / 5.0f));
  switch (a) {
    case kMoveCurveUp:
    case kMoveCurveDown:
      // Moving the curve up lowers the limits, so the step is subtracted from Max.
      s.Max += a == kMoveCurveUp ? -step : step;
      s.Min = s.Max - s.Span;
      return;
    case kExpandScale:
    case kCompressScale:
      s.Span = a == kExpandScale ? PrevSpan(s.Span) : NextSpan(s.Span);
      if (bottom_stays)
        s.Max = s.Min + s.Span;
      else
        s.Min = s.Max - s.Span;
      return;
  }
}

void ApplyRightScaleAction(TScaleLimits& s, ScaleAction a) {
  const float step = s.Span / 5.0f;
  switch (a) {
    case kMoveCurveUp:
      s.Max -= step;
      break;
    case kMoveCurveDown:
      s.Max += step;
      break;
    case kExpandScale:
      s.Span /= 2.0f;
      break;
    case kCompressScale:
      s.Span *= 2.0f;
      break;
  }
  s.Min = s.Max - s.Span;
}

void ApplyTimeScaleAction(TScaleLimits& s, ScaleAction a) {
  if (a == kMoveCurveUp || a == kMoveCurveDown) {
    const float span = s.Max - s.Min;
    s.Span = span;
    const float d = a == kMoveCurveUp ? -span / 10.0f : span / 10.0f;
    s.Max += d;
    s.Min += d;
    return;
  }
  // Expand takes the table step below half the span: Span 20 gives half 10, expand gives limits
  // -5..5, compress -20..20.
  const float h = a == kExpandScale ? PrevStep125(s.Span / 2.0f) : NextStep125(s.Span / 2.0f);
  s.Max = h;
  s.Min = -h;
  s.Span = 2.0f * h;
}

TCurveRecord& CurveClipboard() {
  // Created on first use and shared by every caller for the rest of the process.
  static TCurveRecord clipboard;
  return clipboard;
}

}  // namespace vorn
