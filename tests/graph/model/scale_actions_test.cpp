/*
 * Checks the scale actions that edit {Min, Max, Span} limits in place for the left, right and time
 * axes, moving both limits together or stepping the span while one end or the centre is held.
 */
#include "graph/model/scale_actions.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ScaleActions, LeftScale) {
  TScaleLimits s{-20, 80, 100};
  // Left moves shift both limits by a fifth of the span (20 of 100); Expand halves the span to 50
  // and keeps Max; Move down then raises both limits by 10.
  ApplyLeftScaleAction(s, kMoveCurveUp, false);
  EXPECT_EQ(s, (TScaleLimits{-40, 60, 100}));
  ApplyLeftScaleAction(s, kExpandScale, false);
  EXPECT_EQ(s, (TScaleLimits{10, 60, 50}));
  ApplyLeftScaleAction(s, kMoveCurveDown, false);
  EXPECT_EQ(s, (TScaleLimits{20, 70, 50}));

  TScaleLimits ohm{0, 50, 50};
  // With the ohm flag, Expand keeps Min at 0 and lowers Max.
  ApplyLeftScaleAction(ohm, kExpandScale, true);
  EXPECT_EQ(ohm, (TScaleLimits{0, 25, 25}));

  TScaleLimits odd{0, 7, 7};
  ApplyLeftScaleAction(odd, kCompressScale, false);
  EXPECT_EQ(odd.Span, 10);
  odd = {0, 7, 7};
  ApplyLeftScaleAction(odd, kExpandScale, false);
  EXPECT_EQ(odd, (TScaleLimits{2, 7, 5}));
  // Span 7: a fifth is 1.4 and moves by a whole 1.
  odd = {0, 7, 7};
  ApplyLeftScaleAction(odd, kMoveCurveUp, false);
  EXPECT_EQ(odd, (TScaleLimits{-1, 6, 7}));
}

TEST(ScaleActions, RightScale) {
  TScaleLimits s{-180, 180, 360};
  // Right axis: Expand keeps Max at 180, Move up shifts by 36, and Compress doubles the span to
  // 360 with Max held at 144.
  ApplyRightScaleAction(s, kExpandScale);
  EXPECT_EQ(s, (TScaleLimits{0, 180, 180}));
  ApplyRightScaleAction(s, kMoveCurveUp);
  EXPECT_EQ(s, (TScaleLimits{-36, 144, 180}));
  ApplyRightScaleAction(s, kCompressScale);
  EXPECT_EQ(s, (TScaleLimits{-216, 144, 360}));
}

TEST(ScaleActions, TimeScale) {
  // Time axis: Expand and Compress halve or double the span around the centre; Move down raises
  // both limits by a tenth of the span, 0.2.
  TScaleLimits s{-1, 1, 2};
  ApplyTimeScaleAction(s, kExpandScale);
  EXPECT_EQ(s, (TScaleLimits{-0.5f, 0.5f, 1}));
  s = {-1, 1, 2};
  ApplyTimeScaleAction(s, kCompressScale);
  EXPECT_EQ(s, (TScaleLimits{-2, 2, 4}));
  s = {-1, 1, 2};
  ApplyTimeScaleAction(s, kMoveCurveDown);
  EXPECT_FLOAT_EQ(s.Min, -0.8f);
  EXPECT_FLOAT_EQ(s.Max, 1.2f);
}

}  // namespace
}  // namespace vorn
