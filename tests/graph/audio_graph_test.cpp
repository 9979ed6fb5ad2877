/*
 * Exercises the frequency graph widget inside a real, shown widget tree. The fixture builds a
 * 1000x600 owner with a TAudioGraph child, fixes the process-wide colour scheme and line widths so
 * pixel colours can be predicted, sets the left scale to 0..100 and records every GraphMessage the
 * graph emits. The tests put a record into MainInput and call RedrawCurves. They then drive the
 * graph with clicks, drags, wheel notches and keys, and check Canvas pixels, the Display slots,
 * the scale fields and the message log. Two later suites build their own graphs: one squeezed to a
 * few pixels, and one subclass that counts full canvas renders.
 */
#include "graph/audio_graph.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <cmath>

#include "files/window_messages.h"
#include "graph/model/colour_scheme.h"
#include "graph/model/scale_actions.h"
#include "graph/overlay_box.h"
#include "graph_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::Flat;

class AudioGraphTest : public test::WithApp, public ::testing::Test {
 protected:
  // The colour scheme and line widths are process-wide, so they are set before the graph paints;
  // the SchemeColour values the tests compare against then match what the graph draws. The owner
  // is sized and shown first, and the graph created as its child takes the 1000x600 size the first
  // test asserts.
  AudioGraphTest() {
    ApplyColourScheme(InitialColourSets(), kSchemeDefault);
    ApplyLineWidths(1, 1);
    owner.resize(1000, 600);
    owner.show();
    graph = new TAudioGraph(&owner);
    graph->show();
    graph->SetLeftMin(0);
    graph->SetLeftMax(100);
    // Attached after the setup calls, so the log holds only the notifications that the test bodies
    // cause.
    log.Attach(*graph);
  }

  // Assigns the record and repaints; the tests then expect it mirrored in Display[0] with Drawn
  // set.
  void ShowMain(const TCurveRecord& r) {
    graph->MainInput = r;
    graph->RedrawCurves();
  }

  // The graph is a Qt child of this widget and is deleted with it, so the raw pointer below needs
  // no delete.
  QWidget owner;
  TAudioGraph* graph;
  test::MessageLog log;
};

TEST_F(AudioGraphTest, GridAndMainCurveLandWhereTheyMap) {
  ShowMain(Flat(50));
  const TPlotRect p = graph->Plot();
  ASSERT_EQ(graph->size(), QSize(1000, 600));
  const QImage img = graph->Canvas();
  const QColor grid = SchemeColour(ColourFromRgb(0x808080));
  const QColor aqua = SchemeColour(ColourFromRgb(0x00FFFF));
  // Grid lines at 100 Hz and 1 kHz, in a row with no horizontal grid line or curve.
  const int y_free = p.Top + p.Height / 10 + 3;
  // On the 20 Hz..20 kHz axis, 100 Hz lies log(100/20)/log(1000) ≈ 0.233 of the width from the
  // left. The pixel two columns to the right must not be grid colour, so the line is narrower than
  // three columns.
  for (double f : {100.0, 1000.0}) {
    const int x =
        static_cast<int>(std::lround(p.Left + p.Width * std::log(f / 20.0) / std::log(1000.0)));
    EXPECT_EQ(img.pixelColor(x, y_free), grid) << f;
    EXPECT_NE(img.pixelColor(x + 2, y_free), grid) << f;
  }
  // The value 50 on a 0..100 scale sits halfway down the plot.
  const int y50 = p.Top + p.Height / 2;
  // 150 Hz lies log(7.5)/log(1000) ≈ 0.292 of the way across, between the 100 and 200 Hz grid
  // lines, so only the curve can colour this pixel.
  const int x150 =
      static_cast<int>(std::lround(p.Left + p.Width * std::log(7.5) / std::log(1000.0)));
  EXPECT_EQ(img.pixelColor(x150, y50), aqua);
  // Five rows higher is not aqua: the flat curve is one horizontal line.
  EXPECT_NE(img.pixelColor(x150, y50 - 5), aqua);
  // After the repaint, Drawn is set on both the display slot and the main input.
  EXPECT_EQ(graph->Display[0].Drawn, 1);
  EXPECT_EQ(graph->MainInput.Drawn, 1);
}

TEST_F(AudioGraphTest, CurveOfTheOtherXKindIsNotDrawn) {
  // A record marked linear is shown on this log graph: it keeps Drawn at 0 and leaves the middle
  // row free of its colour, sampled every seventh column.
  TCurveRecord r = Flat(50);
  r.XKind = kXLin;
  ShowMain(r);
  EXPECT_EQ(graph->Display[0].Drawn, 0);
  const TPlotRect p = graph->Plot();
  const QColor aqua = SchemeColour(ColourFromRgb(0x00FFFF));
  for (int x = p.Left + 5; x < p.Right; x += 7)
    ASSERT_NE(graph->Canvas().pixelColor(x, p.Top + p.Height / 2), aqua) << x;
}

TEST_F(AudioGraphTest, ScaleButtons) {
  struct Case {
    int axis, unit;
    TScaleLimits start;
    std::vector<int> actions;
    TScaleLimits want;
  };
  // Each case gives axis, unit, starting {Min, Max, Span}, the buttons clicked in order and the
  // expected limits. Move up shifts both limits down by a fifth of the span, so -20..80 becomes
  // -40..60; Expand then halves the span to 50 and keeps Max 60, so Min becomes 10. Compress of
  // span 7 goes to span 10 and Expand to span 5, with Max 7 held both times. On the ohm scale,
  // Expand keeps Min at 0 instead.
  const Case cases[] = {
      {0, kUnitDbv, {-20, 80, 100}, {kMoveCurveUp}, {-40, 60, 100}},
      {0, kUnitDbv, {-20, 80, 100}, {kMoveCurveUp, kExpandScale}, {10, 60, 50}},
      {0, kUnitOhm, {0, 50, 50}, {kExpandScale}, {0, 25, 25}},
      {0, kUnitDbv, {0, 7, 7}, {kCompressScale}, {-3, 7, 10}},
      {0, kUnitDbv, {0, 7, 7}, {kExpandScale}, {2, 7, 5}},
      {1, kUnitDegrees, {-180, 180, 360}, {kExpandScale}, {0, 180, 180}},
  };
  for (const Case& c : cases) {
    TCurveRecord r = Flat(0);
    r.Axis = static_cast<std::uint8_t>(c.axis);
    r.UnitCode = static_cast<std::uint8_t>(c.unit);
    // The right axis is switched on only for the phase case, whose record sits on axis 1; the
    // other cases use the left limits.
    graph->SetRightAxis(c.axis == 1);
    if (c.axis == 0) {
      graph->SetLeftMin(c.start.Min);
      graph->SetLeftMax(c.start.Max);
    } else {
      graph->SetRightMin(c.start.Min);
      graph->SetRightMax(c.start.Max);
    }
    ShowMain(r);
    // Cleared after the repaint, so only the clicks are counted: one WM_GRAPH_SCALE message per
    // click, the last one carrying the last action.
    log.messages.clear();
    for (int a : c.actions) QTest::mouseClick(graph->ScaleToolButton(a), Qt::LeftButton);
    const TScaleLimits got = c.axis == 0
                                 ? TScaleLimits{graph->LeftMin, graph->LeftMax, graph->LeftSpan}
                                 : TScaleLimits{graph->RightMin, graph->RightMax, graph->RightSpan};
    EXPECT_EQ(got, c.want) << c.start.Min << ".." << c.start.Max;
    ASSERT_EQ(log.messages.size(), c.actions.size());
    EXPECT_EQ(log.messages.back(), std::make_pair(int{WM_GRAPH_SCALE}, c.actions.back()));
  }
}

TEST_F(AudioGraphTest, WheelMovesWithoutModifiersAndScalesWithThem) {
  graph->SetLeftMin(-20);
  graph->SetLeftMax(80);
  ShowMain(Flat(0));
  // One notch is 120. A plain notch up moves the curve by the same fifth of the span as the
  // button, Max 80 to 60, and a notch down restores it. With Ctrl, a notch up halves the span to
  // 50; with Shift, a notch down takes it back to 100.
  test::SendWheel(*graph, 120, Qt::NoModifier);
  EXPECT_EQ(graph->LeftMax, 60);
  test::SendWheel(*graph, -120, Qt::NoModifier);
  EXPECT_EQ(graph->LeftMax, 80);
  test::SendWheel(*graph, 120, Qt::ControlModifier);
  EXPECT_EQ(graph->LeftSpan, 50);
  test::SendWheel(*graph, -120, Qt::ShiftModifier);
  EXPECT_EQ(graph->LeftSpan, 100);
  // Each notch sends one WM_GRAPH_SCALE message, and the test expects the second values 0, 1, 2
  // and 3 in turn.
  const std::vector<std::pair<int, int>> want = {
      {WM_GRAPH_SCALE, 0}, {WM_GRAPH_SCALE, 1}, {WM_GRAPH_SCALE, 2}, {WM_GRAPH_SCALE, 3}};
  EXPECT_EQ(log.messages, want);
}

TEST_F(AudioGraphTest, ZoomByRangeRoundsOutwardsAndRefusesAnEmptySelection) {
  ShowMain(Flat(50));
  QTest::mouseClick(graph->ZoomInButton(), Qt::LeftButton);
  ASSERT_EQ(graph->Mode, TAudioGraph::kModeZoom);
  const int y = graph->Plot().Top + 50;
  // A drag along one row from 150 Hz to 2500 Hz; the ends are rounded outwards, 150 down to 100
  // and 2500 up to 3000.
  test::Drag(*graph, {graph->PixelOfX(150), y}, {graph->PixelOfX(2500), y});
  EXPECT_FLOAT_EQ(graph->XMin, 100);
  EXPECT_FLOAT_EQ(graph->XMax, 3000);
  EXPECT_TRUE(graph->Zoomed);
  // A finished selection leaves zoom mode and unchecks the zoom-in button, and exactly one
  // WM_GRAPH_XRANGE message goes out.
  EXPECT_EQ(graph->Mode, TAudioGraph::kModeCursor);
  EXPECT_FALSE(graph->ZoomInButton()->isChecked());
  EXPECT_EQ(log.messages, (std::vector<std::pair<int, int>>{{WM_GRAPH_XRANGE, 0}}));

  // Zoom out returns to the full 20 Hz..20 kHz range, clears Zoomed and sends a second message.
  QTest::mouseClick(graph->ZoomOutButton(), Qt::LeftButton);
  EXPECT_FLOAT_EQ(graph->XMin, 20);
  EXPECT_FLOAT_EQ(graph->XMax, 20000);
  EXPECT_FALSE(graph->Zoomed);
  EXPECT_EQ(log.messages.size(), 2u);

  // On a linear axis a click without a drag selects nothing: the range stays.
  graph->XMode = kXLin;
  graph->SetXMin(0);
  graph->SetXMax(1000);
  log.messages.clear();
  QTest::mouseClick(graph->ZoomInButton(), Qt::LeftButton);
  const QPoint at(graph->PixelOfX(400), y);
  // Press and release at the same pixel give a zero width, so there is no zoom and no message, yet
  // the mode still falls back to cursor.
  test::Drag(*graph, at, at);
  EXPECT_FLOAT_EQ(graph->XMin, 0);
  EXPECT_FLOAT_EQ(graph->XMax, 1000);
  EXPECT_FALSE(graph->Zoomed);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(graph->Mode, TAudioGraph::kModeCursor);
}

TEST_F(AudioGraphTest, StepZoomWalksTheStepTable) {
  graph->XMode = kXLin;
  graph->SetXMin(0);
  graph->SetXMax(1000);
  // With step zoom on, zoom-in acts at once without a drag: XMax steps down the table from 1000 to
  // 500, and the graph stays in cursor mode. Two zoom-outs go from 500 to 1000 to 2000, and each
  // of the three clicks sends one message.
  graph->SetStepZoom(true);
  QTest::mouseClick(graph->ZoomInButton(), Qt::LeftButton);
  EXPECT_FLOAT_EQ(graph->XMax, 500);
  EXPECT_EQ(graph->Mode, TAudioGraph::kModeCursor);
  QTest::mouseClick(graph->ZoomOutButton(), Qt::LeftButton);
  QTest::mouseClick(graph->ZoomOutButton(), Qt::LeftButton);
  EXPECT_FLOAT_EQ(graph->XMax, 2000);
  EXPECT_EQ(log.messages.size(), 3u);
}

TEST_F(AudioGraphTest, StoreOverlayNeedsACurveOnScreen) {
  // Storing with no main curve leaves overlay slot 3 empty and hidden, with its box unchecked.
  QTest::mouseClick(graph->StoreButton(3), Qt::LeftButton);
  EXPECT_TRUE(graph->Display[3].IsEmpty());
  EXPECT_EQ(graph->Display[3].Shown, 0);
  EXPECT_FALSE(graph->OverlayBox(3)->isChecked());
  // Ticking the box of an empty overlay does not stick.
  QTest::mouseClick(graph->OverlayBox(3), Qt::LeftButton);
  EXPECT_FALSE(graph->OverlayBox(3)->isChecked());

  ShowMain(Flat(40));
  // A second store into the same slot overwrites the first: after the curves at 40 and then 60,
  // slot 3 holds the curve at 60, shown, drawn and ticked.
  QTest::mouseClick(graph->StoreButton(3), Qt::LeftButton);
  ShowMain(Flat(60));
  QTest::mouseClick(graph->StoreButton(3), Qt::LeftButton);
  EXPECT_TRUE(graph->OverlayBox(3)->isChecked());
  EXPECT_EQ(graph->Display[3].Points, Flat(60).Points);
  EXPECT_EQ(graph->Display[3].Shown, 1);
  EXPECT_EQ(graph->Display[3].Drawn, 1);
  // Unticking hides it; the record stays.
  QTest::mouseClick(graph->OverlayBox(3), Qt::LeftButton);
  EXPECT_EQ(graph->Display[3].Shown, 0);
  EXPECT_FALSE(graph->Display[3].IsEmpty());
  QTest::mouseClick(graph->OverlayBox(3), Qt::LeftButton);
  EXPECT_EQ(graph->Display[3].Shown, 1);
  // ClearOverlays unticks the box and hides the slot.
  graph->ClearOverlays();
  EXPECT_FALSE(graph->OverlayBox(3)->isChecked());
  EXPECT_EQ(graph->Display[3].Shown, 0);
}

// An overlay changed in place (points or offset) is drawn where it now maps, and only there.
TEST_F(AudioGraphTest, OverlayChangedInPlaceIsDrawnAnew) {
  // Overlay 3 is stored at level 20, then the main curve moves to 80, so the main curve never
  // covers the rows checked below.
  ShowMain(Flat(20));
  QTest::mouseClick(graph->StoreButton(3), Qt::LeftButton);
  ShowMain(Flat(80));
  const TPlotRect p = graph->Plot();
  const QColor colour = ScreenPalette().Curves[3];
  const int x = p.Left + p.Width / 2;
  // Maps a level on the 0..100 left scale to its row: level 20 is 80% of the height below the top.
  auto row = [&](double level) {
    return static_cast<int>(std::lround(p.Top + (100.0 - level) * p.Height / 100.0));
  };
  EXPECT_EQ(graph->Canvas().pixelColor(x, row(20)), colour);
  // Offset 40 lifts the drawn curve from 20 to 60. The old row must no longer show it, so the
  // earlier picture is not kept.
  graph->Display[3].Offset = 40;
  graph->RedrawCurves();
  EXPECT_EQ(graph->Canvas().pixelColor(x, row(60)), colour);
  EXPECT_NE(graph->Canvas().pixelColor(x, row(20)), colour);
  // Points at 10 plus the offset of 40 are drawn at 50.
  graph->Display[3].Points.fill(10);
  graph->RedrawCurves();
  EXPECT_EQ(graph->Canvas().pixelColor(x, row(50)), colour);
  EXPECT_NE(graph->Canvas().pixelColor(x, row(60)), colour);
}

TEST_F(AudioGraphTest, ClipboardCopiesTheMainCurveBetweenGraphs) {
  // A second graph with its own owner, so that copy and paste cross between two widgets.
  QWidget owner2;
  owner2.resize(600, 400);
  owner2.show();
  TAudioGraph* other = new TAudioGraph(&owner2);
  other->show();
  TCurveRecord r = Flat(0);
  // Values 0..96 repeating make the points distinct from a flat curve, so the paste check cannot
  // pass by chance.
  for (int i = 0; i < kCurvePoints; ++i) r.Points[i] = static_cast<float>(i % 97);
  r.UnitCode = kUnitDbu;
  ShowMain(r);
  QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);  // nothing copied yet
  EXPECT_TRUE(other->MainInput.IsEmpty());
  // Ctrl+Shift+C is not taken as a copy: the paste after it still finds nothing.
  QTest::keyClick(graph, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);  // not a copy
  QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(other->MainInput.IsEmpty());
  QTest::keyClick(graph, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);
  // The paste brings both points and unit across and draws the curve in the other graph.
  EXPECT_EQ(other->MainInput.Points, r.Points);
  EXPECT_EQ(other->MainInput.UnitCode, kUnitDbu);
  EXPECT_EQ(other->Display[0].Drawn, 1);
  // CurveClipboard() returns the clipboard by reference and is shared between graphs; it is
  // emptied so later tests start with no copied curve.
  CurveClipboard() = TCurveRecord{};
}

TEST_F(AudioGraphTest, CursorReadsThePeakUnderItsColumn) {
  TCurveRecord r = Flat(30);
  r.Offset = 5;
  ShowMain(r);
  const int x = graph->PixelOfX(1000);
  // Pressing inside the plot at the 1000 Hz column shows the cursor; the frequency readout is
  // allowed 10 Hz of error from rounding the column to a pixel.
  test::SendMouse(*graph, QEvent::MouseButtonPress, {x, graph->Plot().Top + 40});
  EXPECT_TRUE(graph->CursorShown());
  EXPECT_EQ(graph->YText.Text, QStringLiteral("30.00"));  // the stored value, no offset
  EXPECT_NEAR(graph->XText.Text.toDouble(), 1000.0, 10.0);
  EXPECT_EQ(graph->YText.X + graph->YText.Width, graph->Plot().Left - 1);
  // Release hides the cursor again, so it shows only while the button is held.
  test::SendMouse(*graph, QEvent::MouseButtonRelease, {x, graph->Plot().Top + 40}, Qt::NoButton);
  EXPECT_FALSE(graph->CursorShown());
}

TEST_F(AudioGraphTest, PointEntryHandsThePointsToTheOwnerOnDoubleClick) {
  graph->StartPointEntry();
  const TPlotRect p = graph->Plot();
  std::vector<std::array<std::int16_t, 2>> seen;
  // The handler copies EnteredPoints at the moment WM_GRAPH_POINTS arrives, because the list is
  // empty afterwards, as the check below shows.
  QObject::connect(graph, &TAudioFrame::GraphMessage, [&](int m, int) {
    if (m == WM_GRAPH_POINTS) seen = graph->EnteredPoints;
  });
  const QPoint pts[] = {{p.Left + 10, p.Top + 20}, {p.Left + 100, p.Top + 50}};
  for (QPoint q : pts) {
    test::SendMouse(*graph, QEvent::MouseButtonPress, q);
    test::SendMouse(*graph, QEvent::MouseButtonRelease, q, Qt::NoButton);
  }
  test::SendMouse(*graph, QEvent::MouseButtonDblClick, pts[1]);
  // Points are kept relative to the plot's top-left corner, so (Left+10, Top+20) becomes {10, 20};
  // the double-click on the second point adds no third point.
  const std::vector<std::array<std::int16_t, 2>> want = {{10, 20}, {100, 50}};
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(graph->EnteredPoints.empty());
  EXPECT_EQ(graph->Mode, TAudioGraph::kModeCursor);
}

TEST_F(AudioGraphTest, StateFileRoundTripsExactly) {
  // Builds a state that touches the saved fields: right axis -90..90, overlay 2 holding a curve at
  // 20, a phase main curve on axis 1, hidden zoom buttons, a default XMax of 24000 and a limit
  // curve at 70 shown in Display[6].
  graph->SetRightAxis(true);
  graph->SetRightMin(-90);
  graph->SetRightMax(90);
  ShowMain(Flat(20));
  QTest::mouseClick(graph->StoreButton(2), Qt::LeftButton);
  TCurveRecord phase = Flat(-45);
  phase.Axis = 1;
  ShowMain(phase);
  graph->ShowZoomButtons(false);
  graph->DefaultXMax = 24000;
  graph->LimitInput1 = Flat(70);
  graph->RedrawCurves();
  ASSERT_EQ(graph->Display[6].Drawn, 1);

  test::TempDir dir;
  graph->SaveState(dir / "a.grf");
  QWidget owner2;
  owner2.resize(800, 500);
  owner2.show();
  // A graph of a different size loads the file, and re-saving it must give the same bytes, so
  // nothing that depends on size is written.
  TAudioGraph* other = new TAudioGraph(&owner2);
  other->show();
  other->LoadState(dir / "a.grf");
  EXPECT_EQ(other->MainInput, graph->Display[0]);
  EXPECT_EQ(other->Display[6].Points, Flat(70).Points);  // the limit survives the repaint
  EXPECT_EQ(other->Display[6].Drawn, 1);
  EXPECT_TRUE(other->OverlayBox(2)->isChecked());
  EXPECT_FALSE(other->OverlayBox(1)->isChecked());
  // ZoomGroup is false because the zoom buttons were hidden before saving.
  EXPECT_FALSE(other->ZoomGroup);
  other->SaveState(dir / "b.grf");
  EXPECT_EQ(ReadFileBytes(dir / "b.grf"), ReadFileBytes(dir / "a.grf"));
  // 65740 bytes is the frequency state size: eight curve records of 8212 bytes make 65696,
  // followed by the scale fields.
  EXPECT_EQ(ReadFileBytes(dir / "a.grf").size(), 65740u);

  // A foreign file changes nothing.
  WriteFileAtomic(dir / "bad.grf", std::vector<std::uint8_t>(65, 0));
  // 65 bytes is the size of a time-graph state; loading it throws FileError, and the graph's state
  // still equals the saved graph's.
  EXPECT_THROW(other->LoadState(dir / "bad.grf"), FileError);
  EXPECT_EQ(other->State(), graph->State());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A graph squeezed to a few pixels has no plot to speak of; drawing and clicking must still
// stay inside its canvas and leave the scales alone.
TEST(AudioGraphTiny, DrawsAndReactsWithoutAPlot) {
  test::EnsureApp();
  QWidget owner;
  // At 12x9 pixels the plot has no usable width.
  owner.resize(12, 9);
  owner.show();
  auto* g = new TAudioGraph(&owner);
  g->show();
  g->MainInput = Flat(50);
  g->RedrawCurves();
  EXPECT_EQ(g->Canvas().size(), QSize(12, 9));
  test::Drag(*g, {3, 3}, {8, 5});
  // The second drag is made in zoom mode, the first in cursor mode; neither zooms nor shows the
  // cursor.
  QTest::mouseClick(g->ZoomInButton(), Qt::LeftButton);
  test::Drag(*g, {3, 3}, {8, 5});
  EXPECT_FALSE(g->Zoomed);  // no plot width, nothing to select
  EXPECT_FALSE(g->CursorShown());
  // LeftMax is never set here, so 100 is the value a new graph starts with, and it stays there.
  EXPECT_FLOAT_EQ(g->LeftMax, 100);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Counts the full renders of its canvas.
class CountingGraph : public TAudioGraph {
 public:
  using TAudioGraph::TAudioGraph;
  // Counts calls of RenderCanvas since the last reset; the override then draws exactly as the base
  // does.
  int renders = 0;

 protected:
  void RenderCanvas(QPainter& p) override {
    ++renders;
    TAudioGraph::RenderCanvas(p);
  }
};

// An owner's measurement pass sets both ranges, asks for the axes and then the curves: the
// graph is drawn once, and the picture follows the last values.
TEST(AudioGraphRenders, RangesAxesAndCurvesOfAPassRenderOnce) {
  test::EnsureApp();
  ApplyColourScheme(InitialColourSets(), kSchemeDefault);
  ApplyLineWidths(1, 1);
  QWidget owner;
  owner.resize(1000, 607);  // a plot 544 pixels high: the rows below are whole numbers
  owner.show();
  auto* g = new CountingGraph(&owner);
  g->show();
  g->MainInput = Flat(50);
  g->RedrawCurves();
  const TPlotRect p = g->Plot();
  ASSERT_EQ(p.Height, 544);
  const QColor aqua = SchemeColour(ColourFromRgb(0x00FFFF));
  const int x = p.Left + p.Width / 2;

  // Reset after the first draw, so only the pass below is counted.
  g->renders = 0;
  g->SetXMin(20);
  g->SetXMax(10000);
  g->SetLeftMin(-20);
  g->SetLeftMax(60);
  g->DrawAxes(true);
  g->RedrawCurves();
  EXPECT_EQ(g->renders, 1);
  // 50 on -20..60 lies (60-50)/80 of 544 rows, 68, below the top; reading the canvas after the
  // pass adds no render.
  EXPECT_EQ(g->Canvas().pixelColor(x, p.Top + 68), aqua);  // 50 on -20..60: 1/8 down
  EXPECT_EQ(g->renders, 1);

  // A setter on its own is drawn when the picture is next needed, not before.
  g->SetLeftMax(100);
  // SetLeftMax on its own does not render; the following Canvas() call renders once.
  EXPECT_EQ(g->renders, 1);
  const QImage img = g->Canvas();
  EXPECT_EQ(g->renders, 2);
  EXPECT_EQ(img.pixelColor(x, p.Top + 227), aqua);  // 50 on -20..100: 226.7 rows down
  EXPECT_NE(img.pixelColor(x, p.Top + 68), aqua);
}

}  // namespace
}  // namespace vorn
